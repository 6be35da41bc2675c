#pragma once

#include <QList>

namespace hrl {

// What the application delegate asks of the weather window: bring it up, download reports
// for cities, keep it from quitting mid-download and store the reports at quit.
class WeatherWindow {
public:
    virtual ~WeatherWindow() = default;
    virtual void orderFront(bool center) = 0;
    virtual bool downloading() const = 0;
    virtual void saveWeatherReportsPrefs() = 0;
    // Positions in the stored "Cities"; refused (a beep) while a download or a sheet runs.
    virtual void downloadWeatherReportForCities(const QList<qint64>& cityPositions) = 0;
};

} // namespace hrl
