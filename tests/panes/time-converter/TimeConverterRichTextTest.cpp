// The converter's rich text read back by programs we did not write: LibreOffice reads the
// RTF, and under a real X server xclip sees what Copy offers.
#include "ConverterPlaces.h"
#include "X11TestSession.h"

#include "panes/time-converter/TimeConverter.h"
#include "panes/time-converter/TimeConverterText.h"
#include "platform/text/RtfWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

namespace hrl {
namespace {

using namespace test;

// An empty `colours` list means the paragraph's text has no colour of its own, which is how the
// tests tell plain lines from gray ones.
struct Paragraph {
    QString text;
    bool bold = false;
    QStringList colours;
};

// LibreOffice's reading of `rtf`, one entry per paragraph.
QList<Paragraph> readWithLibreOffice(const QByteArray& rtf, QString* error) {
    // The directory is deleted with its file when the function returns, so the reader has to
    // finish before then.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("conversion.rtf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) {
        *error = QStringLiteral("cannot write the RTF file");
        return {};
    }
    // Closing writes out buffered bytes; without it the other process could read a shortened file.
    file.close();
    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral(HRL_FIXTURES_DIR "/rtf_with_libreoffice.py"), file.fileName()});
    // The wait also fails if the program cannot start. `error` is set on failure only, so callers
    // must pass it in empty.
    if (!reader.waitForFinished(180000) || reader.exitCode() != 0) {
        *error = QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    QList<Paragraph> out;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        // The output has one JSON object per line, and splitting after the last newline leaves an
        // empty piece.
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Paragraph p{o.value("text").toString(), o.value("bold").toBool(), {}};
        for (const auto& c : o.value("colours").toArray())
            p.colours << c.toString();
        out << p;
    }
    return out;
}

TEST(ConverterRichText, LibreOfficeReadsTheCharactersBoldTitlesAndGrayLines) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (libreoffice-writer-nogui) is not installed (scripts/deps)";
    // The samples hold what RTF has to escape: braces and backslashes, which are its own syntax,
    // and characters outside ASCII, including the minus sign of the right difference.
    const ConverterLocationInfo left{QStringLiteral("São Paulo {centre}, C:\\Brasil"),
                                     QStringLiteral("Sunday, 7 July 2024 7:15"),
                                     QStringLiteral("UTC-0300 (BRT)"), QStringLiteral("No DST \\ here"),
                                     QStringLiteral("+12 h")};
    const ConverterLocationInfo right{QStringLiteral("東京, 日本"), QStringLiteral("Sunday, 7 July 2024 19:15"),
                                      std::nullopt, QStringLiteral("No DST"), QStringLiteral("−12 h")};
    QString error;
    const QList<Paragraph> read = readWithLibreOffice(rtfFromDocument(*converterRichText(left, right, 0)), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    struct Expected {
        QString text;
        bool bold, gray;
    };
    // The right side has no time zone, and its line must be absent, not blank. The one empty
    // paragraph separates the two places.
    const Expected expected[] = {
        {left.title, true, false},       {left.dateTime, false, false},  {*left.timeZone, false, true},
        {*left.dstInfo, false, true},    {*left.difference, false, true}, {QString(), false, false},
        {right.title, true, false},      {right.dateTime, false, false}, {*right.dstInfo, false, true},
        {*right.difference, false, true},
    };
    // More paragraphs than expected are allowed here, provided the surplus is empty as checked
    // below. Fewer would make the indexing run past the end, so this one is an assertion.
    ASSERT_GE(read.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(read[qsizetype(i)].text, expected[i].text) << i;
        EXPECT_EQ(read[qsizetype(i)].bold, expected[i].bold) << i;
        // Only the presence of a colour is compared, not its value.
        EXPECT_EQ(read[qsizetype(i)].colours.isEmpty(), !expected[i].gray) << i;
    }
    for (qsizetype i = qsizetype(std::size(expected)); i < read.size(); ++i)
        EXPECT_TRUE(read[i].text.isEmpty()) << "unexpected paragraph " << read[i].text.toStdString();

    // Layout 1: the tab-separated lines in the plain font.
    const QList<Paragraph> lines = readWithLibreOffice(rtfFromDocument(*converterRichText(left, right, 1)), &error);
    ASSERT_GE(lines.size(), 2);
    // The plain text for the same layout supplies the expected first line, so both forms of the
    // copy must agree on it.
    EXPECT_EQ(lines[0].text, converterPlainText(left, right, 1).section(u'\n', 0, 0));
    EXPECT_FALSE(lines[0].bold);
    EXPECT_TRUE(lines[1].colours.isEmpty());
}

// ---- Under a real X server ----

constexpr const char* kSessionVariable = "HRL_X11_CONVERTER_SESSION";

// This test starts the clipboard test again inside an X session and judges it by its exit code and
// output. The session variable keeps the inner process from starting a further session.
TEST(ConverterClipboardSession, XclipSeesRtfAndPlainText) {
    if (test::inX11Session(kSessionVariable))
        GTEST_SKIP() << "already inside the session";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed (scripts/deps)";
    // The dot in the filter matters: it selects the suite `ConverterClipboard` and leaves out
    // `ConverterClipboardSession`.
    const X11SessionRun run = runInX11Session(QStringLiteral("ConverterClipboard.*"), kSessionVariable);
    if (!run.missing.isEmpty())
        GTEST_SKIP() << qPrintable(run.missing) << " is not installed (scripts/deps)";
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    // A skipped test still exits with 0, so the output is searched as well to prove that the inner
    // test really ran.
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ]")) && !run.output.contains(QLatin1String("SKIPPED")))
        << qPrintable(run.output);
}

// xclip asks this process for the clipboard, so the event loop runs while it does.
QByteArray xclip(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-o")} + arguments);
    QElapsedTimer t;
    t.start();
    // Short waits alternate with event handling. One long wait would leave xclip's request
    // unanswered, with each process waiting for the other. After ten seconds the loop gives up and
    // returns whatever has arrived.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        p.waitForFinished(20);
    }
    return p.readAllStandardOutput();
}

class ConverterClipboard : public LocationsTest {
protected:
    void SetUp() override {
        // Skipping in `SetUp` keeps the test body from running, so outside the session the
        // clipboard is not touched.
        if (!inX11Session(kSessionVariable))
            GTEST_SKIP() << "runs inside ConverterClipboardSession";
    }
};

TEST_F(ConverterClipboard, CopyOffersRtfAndPlainTextToOtherPrograms) {
    // Preferences are stored before the pane is created. The instant is 12:15 in Paris and 19:15
    // in 東京, whose name also tests text outside ASCII.
    prefs.setArray(key::Cities, arrayOf({paris(0), ruledCity("東京", "日本", 1, 32400, std::nullopt, "JST")}));
    prefs.setObject(key::NewTimeConverterDate, Value(Date::fromCivilUTC(2024, 7, 1, 10, 15)));
    prefs.setInteger(key::CopyTextFormat, 0);
    prefs.setInteger(key::CopyLayout, 0);
    prefs.setBool(key::CopyTimeZone, true);
    // The pane gets a plain pointer to the service, so the service is declared first and destroyed
    // last.
    const auto service = usEnglishService(prefs);
    TimeConverter pane(service.get());
    pane._onCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The bytes are copied out here because the clipboard owns the MIME data.
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    ASSERT_FALSE(rtf.isEmpty());

    // `TARGETS` is the X selection request that lists the formats on offer, one per line in
    // xclip's output.
    const QList<QByteArray> targets = xclip({QStringLiteral("-t"), QStringLiteral("TARGETS")}).split('\n');
    EXPECT_TRUE(targets.contains("text/rtf")) << targets.join(' ').constData();
    EXPECT_TRUE(targets.contains("text/plain")) << targets.join(' ').constData();
    // The RTF must arrive byte for byte. The plain text is fetched under two target names, since
    // programs differ in which they ask for.
    EXPECT_EQ(xclip({QStringLiteral("-t"), QStringLiteral("text/rtf")}), rtf);
    EXPECT_EQ(QString::fromUtf8(xclip({QStringLiteral("-t"), QStringLiteral("UTF8_STRING")})), *pane._copyPlainText());
    EXPECT_EQ(QString::fromUtf8(xclip({QStringLiteral("-t"), QStringLiteral("text/plain")})), *pane._copyPlainText());
}

} // namespace
} // namespace hrl
