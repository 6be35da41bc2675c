/*
 * Gives styled report text its fonts, its error color and its output forms: plainText joins the
 * runs as they are, while rtfForStyledText lays them out in a QTextDocument and hands that to the
 * RTF writer.
 */
#include "weather/WeatherReportText.h"

#include "platform/text/RtfWriter.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

namespace hrl {

QColor weatherErrorColor() {
    return QColor(128, 128, 128);
}

QFont weatherFont(StyledRun::Kind kind, int pixelSize) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setBold(kind == StyledRun::Header);
    return font;
}

QString plainText(const StyledText& text) {
    QString out;
    for (const StyledRun& run : text)
        out += run.text;
    return out;
}

QByteArray rtfForStyledText(const StyledText& text) {
    constexpr int kSavedSize = 13;
    QTextDocument document;
    document.setDefaultFont(weatherFont(StyledRun::Report, kSavedSize));
    QTextCursor cursor(&document);
    for (const StyledRun& run : text) {
        QTextCharFormat format;
        format.setFont(weatherFont(run.kind, kSavedSize));
        if (run.kind == StyledRun::Error)
            format.setForeground(weatherErrorColor());
        // "A\nB\n" splits into "A", "B" and "", so each "\n" opens a block and the empty last
        // piece leaves the cursor at the start of a new paragraph for the next run.
        const QStringList paragraphs = run.text.split(u'\n');
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(QTextBlockFormat(), format);
            if (!paragraphs[i].isEmpty())
                cursor.insertText(paragraphs[i], format);
        }
    }
    return rtfFromDocument(document);
}

} // namespace hrl
