#pragma once

#include <QString>

namespace hrl {

// The main bundle's "CFBundleVersion", read once; empty when the bundle has none.
QString HRLApplicationVersion();
// The running system's version as "major.minor.patch", read once. On Linux this is the
// kernel release, which compares the same way on every distribution.
QString HRLSystemVersionString();
// "6.1.0-18-amd64" → "6.1.0"; missing parts read 0.
QString HRLSystemVersionFromRelease(const QString& release);

} // namespace hrl
