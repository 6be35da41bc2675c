#pragma once

#include <QLatin1String>

// The keys a weather report adds to the city record it starts from.
namespace hrl::field {
inline constexpr QLatin1String Expanded{"Expanded"};
inline constexpr QLatin1String DownloadDate{"DownloadDate"};
inline constexpr QLatin1String ReportDate{"ReportDate"};
inline constexpr QLatin1String Report{"Report"};
inline constexpr QLatin1String Error{"Error"};
} // namespace hrl::field

namespace hrl {
// The drag of reports out of the weather window (the data is empty: it only marks the drag).
inline constexpr QLatin1String kWeatherReportsType{"com.vellora.Horalith Weather Reports"};
// The strings table of the weather texts.
inline constexpr QLatin1String kWeatherTable{"Weather"};
} // namespace hrl
