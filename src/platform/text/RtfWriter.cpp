/*
 * Turns a QTextDocument into RTF in one pass over its blocks and fragments. Each fragment becomes
 * a group of its own, so its font, size and style end at the closing brace. The font and colour
 * tables stand before the text in the output but fill up only as fragments are met, so the body is
 * collected separately and appended last. Text and family names both go through rtfEscape, which
 * keeps the result ASCII.
 */
#include "platform/text/RtfWriter.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

namespace hrl {

QString rtfEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            // The space ends the control word and is swallowed by the reader. Without it, letters
            // that follow would be read as part of the word.
            out += QLatin1String("\\tab ");
        } else if (u == u'\n' || u == QChar::LineSeparator) {
            out += QLatin1String("\\line ");
        } else if (u < 0x20) {
            // other control characters have no meaning in RTF text
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(int(int16_t(u)));
        }
    }
    return out;
}

namespace {

// The size in points a fragment is drawn at: design points are logical pixels.
double pointSizeOf(const QFont& font, double fallback) {
    // Qt returns -1 for the unit a font was not sized in, so at most one of these two tests holds.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return fallback;
}

} // namespace

QByteArray rtfFromDocument(const QTextDocument& document) {
    const QFont base = document.defaultFont();
    const double baseSize = pointSizeOf(base, 12);
    // The default family takes index 0, the font that \deff0 names.
    QStringList families{base.family().isEmpty() ? QStringLiteral("Helvetica") : base.family()};
    // Text colours, written only when a fragment has one; index 0 is the reader's default.
    QList<QRgb> colors;

    QString body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font();
            QString family = font.family().isEmpty() ? families.first() : font.family();
            qsizetype f = families.indexOf(family);
            if (f < 0) {
                families << family;
                f = families.size() - 1;
            }
            // RTF counts sizes in half points: 13 pixels give \fs26 and 10.5 points give \fs21.
            const int halfPoints = int(std::lround(pointSizeOf(font, baseSize) * 2));
            body += QStringLiteral("{\\f%1\\fs%2").arg(f).arg(halfPoints);
            if (font.bold())
                body += QLatin1String("\\b");
            if (font.italic())
                body += QLatin1String("\\i");
            if (font.underline())
                body += QLatin1String("\\ul");
            // Without this test a fragment with no colour of its own would get the default brush's
            // black written out explicitly.
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                const QRgb rgb = format.foreground().color().rgb();
                qsizetype c = colors.indexOf(rgb);
                if (c < 0) {
                    colors << rgb;
                    c = colors.size() - 1;
                }
                // The colour table opens with an empty entry, so the first colour collected is
                // number 1.
                body += QStringLiteral("\\cf%1").arg(c + 1);
            }
            // Ends the last control word; it does not become part of the text.
            body += u' ';
            body += rtfEscape(fragment.text());
            body += u'}';
        }
        // \par separates paragraphs, so none follows the last block.
        if (block.next().isValid())
            body += QLatin1String("\\par\n");
    }

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl");
    // A semicolon ends an entry in the font table, so it cannot stay within a family name.
    for (qsizetype i = 0; i < families.size(); ++i)
        out += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(rtfEscape(families[i]).remove(u';'));
    out += QLatin1String("}\n");
    if (!colors.isEmpty()) {
        out += QLatin1String("{\\colortbl;");
        for (const QRgb c : colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        out += QLatin1String("}\n");
    }
    out += QLatin1String("\\pard\\plain ");
    out += body;
    out += QLatin1String("\n}\n");
    return out.toLatin1();
}

} // namespace hrl
