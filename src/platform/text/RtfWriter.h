#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace hrl {

// The program's one RTF writer: plain ASCII output in which `\`, `{` and `}` are escaped
// and every other character beyond ASCII is written as `\uN?` (UTF-16 units, signed).
QString rtfEscape(const QString& text);

// The document's text with its paragraphs, font families, sizes (one design point per
// logical pixel), bold, italic, underline and text colours (a colour table only when a
// fragment sets a colour).
QByteArray rtfFromDocument(const QTextDocument& document);

} // namespace hrl
