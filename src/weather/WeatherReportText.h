#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class QFont;

namespace hrl {

// A run of report text and the look it has: a report's header, an error line (gray) or a
// line of the report. "\n" ends a paragraph.
struct StyledRun {
    enum Kind { Header, Error, Report };
    QString text;
    Kind kind = Report;
};
using StyledText = QList<StyledRun>;

// The gray of error reports and lines.
QColor weatherErrorColor();
// The fonts of the outline (11) and of saved or dragged text (13).
QFont weatherFont(StyledRun::Kind kind, int pixelSize);

QString plainText(const StyledText& text);
// RTF of the text at the saved size.
QByteArray rtfForStyledText(const StyledText& text);

} // namespace hrl
