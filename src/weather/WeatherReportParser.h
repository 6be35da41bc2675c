#pragma once

#include "platform/plist/Date.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include <unicode/smpdtfmt.h>

namespace hrl {

// Reads the decoded METAR text the weather service serves for one station into the compact
// record strings that a weather report keeps: a kind letter, then fields each preceded by
// "|" ("t|59|15", "w|calm"). The strings carry every unit the window can show and are
// stored in the settings as they are, so their form never changes. Every getter reads the
// text last given afresh; a line that is missing or cannot be read gives nothing.
class WeatherReportParser {
public:
    WeatherReportParser();
    ~WeatherReportParser();
    WeatherReportParser(const WeatherReportParser&) = delete;
    WeatherReportParser& operator=(const WeatherReportParser&) = delete;

    // Splits the text at line feeds and indexes its "Key: value" lines.
    void setString(const QString& text);

    // "s|<name>" when the first line names the station `code` in parentheses.
    std::optional<QString> stationForICAOIndicator(const QString& code) const;
    // The UTC observation time of the second line.
    std::optional<Date> reportDate() const;

    std::optional<QString> wind() const;
    std::optional<QString> visibility() const;
    std::optional<QString> skyConditions() const;
    std::optional<QString> weather() const;
    std::optional<QString> temperature() const;
    std::optional<QString> heatIndex() const;
    std::optional<QString> windchill() const;
    std::optional<QString> dewPoint() const;
    std::optional<QString> relativeHumidity() const;
    std::optional<QString> pressure() const;

    // The five speed fields (knots, mph, km/h, m/s, "knot"/"knots") of value[from, to).
    std::optional<QString> _speedForWindReport(const QString& value, qsizetype from,
                                               qsizetype to) const;
    // The compass point and the degrees, joined by "|".
    std::optional<QString> _directionForWindReport(const QString& value) const;
    // "10" is 10, "3/4" 0.75, "1 1/2" 1.5; anything else 0.
    static float _milesForString(const QString& text);
    std::optional<QString> _temperatureForKey(const QString& key) const;

    static const QStringList& windDirections();
    static const QStringList& skyConditionNames();
    static const QStringList& weatherPhenomena();

private:
    QString line(const QString& key) const { return m_reportDict.value(key); }
    bool has(const QString& key) const { return m_reportDict.contains(key); }

    QHash<QString, QString> m_reportDict;
    std::unique_ptr<icu::SimpleDateFormat> m_dateFormatter;
};

// The text of a 32-bit float with up to seven significant digits and no trailing zeros.
QString weatherNumberText(float value);

} // namespace hrl
