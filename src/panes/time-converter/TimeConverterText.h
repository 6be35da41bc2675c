#pragma once

#include "platform/plist/Value.h"

#include <QString>
#include <memory>
#include <optional>

class QTextDocument;

namespace hrl {

// What the converter copies of one side: its title, date and time, and the optional lines
// the copy options ask for.
struct ConverterLocationInfo {
    QString title;
    QString dateTime;
    std::optional<QString> timeZone, dstInfo, difference;
};

// A city: its localized name, with ", country" when it has one; a time zone: its localized
// abbreviation, after its localized name when it has one.
QString converterTitle(const Dict& record, bool city);

// The copy form of a state text key: "DSTInEffect1" gives the localized "DSTInEffect2".
QString converterCopyState(const QString& stateKey);

// Layout 0: each side's lines (title, date and time, then the optional lines), an empty
// line between the two sides. Layout 1: one line per side with tab-separated fields.
QString converterPlainText(const ConverterLocationInfo& left, const ConverterLocationInfo& right,
                           qint64 layout);
// The same text in the 12-pixel general font: bold titles and gray optional lines in
// layout 0, plain in layout 1.
std::unique_ptr<QTextDocument> converterRichText(const ConverterLocationInfo& left,
                                                 const ConverterLocationInfo& right,
                                                 qint64 layout);

} // namespace hrl
