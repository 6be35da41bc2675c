#pragma once

#include "platform/text/FinderCompare.h"

#include <QString>
#include <functional>

class QFont;

namespace hrl {

// Whether the string holds a character other than spaces and tabs (a line break counts as
// a character).
bool isValid(const QString& string);

// The width of a text as drawn: the font's metrics in the program, fixed widths in tests.
using TextWidth = std::function<double(const QString&)>;
TextWidth textWidthOf(const QFont& font);

// Shortening to a width. Both cut only between user-perceived characters (grapheme
// clusters), never inside a surrogate pair or before a combining mark, and count in them.
//
// Middle: the string itself when it has fewer than 3 characters or fits; else the halves
// around the ellipsis (the middle character of an odd length dropped), losing one character
// at a time alternately before and after the ellipsis, beginning before it, down to the
// bare ellipsis, which is returned even when it does not fit.
QString middleTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                          const TextWidth& width, double maximumWidth);
QString middleTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                          const QFont& font, double maximumWidth);
// End: the string itself when it has fewer than 2 characters or fits; else the string with
// the ellipsis appended, losing its last character until it fits. The first character
// always stays.
QString endTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                       const TextWidth& width, double maximumWidth);
QString endTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                       const QFont& font, double maximumWidth);

} // namespace hrl
