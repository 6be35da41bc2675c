// The weather service's decoded METAR text on arbitrary bytes: every field reads or gives
// nothing, whatever the lines hold.
#include "weather/WeatherReportParser.h"

#include <QByteArray>
#include <cstdint>

namespace {
void readEveryField(hrl::WeatherReportParser& parser, const QString& text) {
    parser.setString(text);
    // The station code of the seeds and one that the text may name.
    for (const QString& code : {QStringLiteral("KORD"), text.left(4)})
        (void)parser.stationForICAOIndicator(code);
    (void)parser.reportDate();
    (void)parser.wind();
    (void)parser.visibility();
    (void)parser.skyConditions();
    (void)parser.weather();
    (void)parser.temperature();
    (void)parser.heatIndex();
    (void)parser.windchill();
    (void)parser.dewPoint();
    (void)parser.relativeHumidity();
    (void)parser.pressure();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hrl::WeatherReportParser parser;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // As UTF-8 and byte for byte, so that every code unit below 256 reaches the parser.
    readEveryField(parser, QString::fromUtf8(bytes));
    readEveryField(parser, QString::fromLatin1(bytes));
    return 0;
}
