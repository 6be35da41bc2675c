// The RTF writer: escapes, characters beyond ASCII, paragraphs and character styles.
#include "QtPrinters.h"

#include "platform/text/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace hrl {
namespace {

TEST(RtfWriter, EscapesControlWordsAndWritesUnicodeAsSignedUnits) {
    struct Row {
        QString text;
        QString rtf;
    };
    // Units above 0x7fff are written minus 65536: 0xffe5 is 65509, giving -27. The question mark
    // after each number is the substitute for readers without Unicode support. The space after
    // \tab ends the control word and is not part of the text.
    const Row rows[] = {
        {"plain", "plain"},
        {"a\\b{c}d", "a\\\\b\\{c\\}d"},
        {"caf\u00e9", "caf\\u233?"},
        {"\u2014", "\\u8212?"},
        {"\uffe5", "\\u-27?"},                     // above 0x7fff: negative
        {QString::fromUtf8("\xF0\x9F\x95\x90"), "\\u-10179?\\u-8880?"}, // a clock face, two units
        {"tab\there", "tab\\tab here"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(rtfEscape(r.text), r.rtf) << r.text.toStdString();
}

TEST(RtfWriter, WritesParagraphsFontsAndStyles) {
    QTextDocument doc;
    doc.setHtml("<p style=\"font-family:Serif; font-size:14px\"><b>Bold {x}</b> and <i>it\u00e1lic</i></p>"
                "<p style=\"font-family:Sans; font-size:10px\"><u>under</u></p>");
    const QByteArray rtf = rtfFromDocument(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.endsWith("}\n"));
    // RTF font sizes are in half points, and the pixel size is taken as points: 14 becomes \fs28
    // and 10 becomes \fs20. The closing brace in the expected text shows that each styled run ends
    // its own group.
    EXPECT_TRUE(rtf.contains("\\fs28\\b Bold \\{x\\}}"));
    EXPECT_TRUE(rtf.contains("\\fs28\\i it\\u225?lic}"));
    EXPECT_TRUE(rtf.contains("\\par\n"));
    EXPECT_TRUE(rtf.contains("\\fs20\\ul under}"));
    EXPECT_TRUE(rtf.contains(" Serif;}"));
    EXPECT_TRUE(rtf.contains(" Sans;}"));
    for (char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // Balanced groups.
    int depth = 0;
    // A backslash and the character after it are skipped, so the escaped braces around x do not
    // count as groups. Depth may not fall below zero on the way, which a check of the final total
    // alone would miss.
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST(RtfWriter, WritesAColourTableOnlyForColouredText) {
    QTextDocument plain;
    plain.setPlainText("no colour");
    EXPECT_FALSE(rtfFromDocument(plain).contains("colortbl"));

    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat gray;
    gray.setForeground(QColor(128, 128, 128));
    // The two gray pieces share one format and so form a single run, "gray again". The colour
    // table opens with an empty entry, number 0, for the default colour, which makes gray number 1
    // and its reference \cf1.
    cursor.insertText("black ");
    cursor.insertText("gray", gray);
    cursor.insertText(" again", gray);
    const QByteArray rtf = rtfFromDocument(doc);
    EXPECT_TRUE(rtf.contains("{\\colortbl;\\red128\\green128\\blue128;}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\cf1 gray again}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\f0\\fs")) << rtf.constData();
}

} // namespace
} // namespace hrl
