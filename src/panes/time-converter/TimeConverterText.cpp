/*
 * Builds the titles and the copied text of the converter's two sides, as a plain string or as a
 * styled document. Both forms take their optional lines from optionalLines, which keeps their
 * content and order the same. The tabbed layout of the document is the plain text itself, and the
 * other layout is inserted line by line so that each line can have its own format.
 */
#include "panes/time-converter/TimeConverterText.h"

#include "model/ClockRecord.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QApplication>
#include <QColor>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

namespace hrl {

namespace {

QString L(const QString& key) {
    return Bundle::mainBundle().localizedString(key);
}

// The field name serves twice: it picks the value from the record and is passed along with that
// value to the names bundle.
QString located(const Dict& record, QLatin1String key) {
    return HRLLocationsNamesBundle().localizedString(record.value(key).string(), key);
}

// The optional lines of a side, in their order.
QStringList optionalLines(const ConverterLocationInfo& info) {
    QStringList lines;
    // A line is left out when its optional has no value; one that holds an empty string still
    // gives an empty line.
    for (const auto* line : {&info.timeZone, &info.dstInfo, &info.difference})
        if (*line)
            lines << **line;
    return lines;
}

QString tabLine(const ConverterLocationInfo& info) {
    // An absent optional leaves no empty field, so the fields after it move one tab to the left.
    return (QStringList{info.title, info.dateTime} + optionalLines(info)).join(u'\t') + u'\n';
}

QString lines(const ConverterLocationInfo& info) {
    return (QStringList{info.title, info.dateTime} + optionalLines(info)).join(u'\n') + u'\n';
}

} // namespace

QString converterTitle(const Dict& record, bool city) {
    if (city) {
        const QString name = located(record, field::City);
        // The stored country is tested, not its localized name, so a city without one never
        // reaches the two-part format.
        if (record.value(field::Country).string().isEmpty())
            return name;
        return formatText(L(QStringLiteral("CityCountry")), {name, located(record, field::Country)});
    }
    const QString abbreviation = located(record, field::Abbreviation);
    if (record.value(field::TimeZone).string().isEmpty())
        return abbreviation;
    return formatText(L(QStringLiteral("TimeZoneAbbreviation")),
                      {located(record, field::TimeZone), abbreviation});
}

QString converterCopyState(const QString& stateKey) {
    QString key = stateKey;
    // Swaps the last character alone; a key that does not end in 1 is looked up as it is.
    if (key.endsWith(u'1'))
        key.back() = u'2';
    return L(key);
}

QString converterPlainText(const ConverterLocationInfo& left, const ConverterLocationInfo& right,
                           qint64 layout) {
    // Any layout other than 1 gives the line-by-line form, here and in converterRichText.
    if (layout == 1)
        return tabLine(left) + tabLine(right);
    return lines(left) + u'\n' + lines(right);
}

std::unique_ptr<QTextDocument> converterRichText(const ConverterLocationInfo& left,
                                                 const ConverterLocationInfo& right,
                                                 qint64 layout) {
    auto document = std::make_unique<QTextDocument>();
    QFont font = QApplication::font();
    font.setPixelSize(12);
    document->setDefaultFont(font);
    QTextCharFormat plain;
    // The font is set on the character format as well as on the document, since the title and gray
    // formats are copied from this one.
    plain.setFont(font);
    QTextCursor cursor(document.get());
    cursor.setCharFormat(plain);
    if (layout == 1) {
        cursor.insertText(converterPlainText(left, right, layout), plain);
        return document;
    }
    QTextCharFormat title = plain;
    title.setFontWeight(QFont::Bold);
    QTextCharFormat gray = plain;
    gray.setForeground(QColor(Qt::gray));
    // A line feed takes the format of its line.
    const auto side = [&](const ConverterLocationInfo& info) {
        cursor.insertText(info.title + u'\n', title);
        cursor.insertText(info.dateTime + u'\n', plain);
        for (const QString& line : optionalLines(info))
            cursor.insertText(line + u'\n', gray);
    };
    side(left);
    // The previous side already ended its last line, so this single line feed makes the empty line
    // between the sides.
    cursor.insertText(QStringLiteral("\n"), plain);
    side(right);
    return document;
}

} // namespace hrl
