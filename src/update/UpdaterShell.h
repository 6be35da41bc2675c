#pragma once

#include <QLatin1String>
#include <QStringList>

namespace hrl {

// What the update machinery needs of the application shell: bringing the program forward
// before it shows a result, and, to install staged locations data, saving the state kept at
// quit and ending the process at once before the restarter opens it again.
class UpdaterShell {
public:
    virtual ~UpdaterShell() = default;
    virtual bool isActive() const = 0;
    virtual void activateIgnoringOtherApps() = 0;
    virtual void prepareToSaveToDefaults() = 0;
    virtual void forceTerminate() = 0;
    // Starts the restarter with `arguments`; false with the reason when it could not.
    virtual bool startRestarter(const QStringList& arguments, QString* error) = 0;
};

namespace msg {
// Posted by the shell, no object, when the program becomes the active one.
inline constexpr QLatin1String ApplicationDidBecomeActive{
    "NSApplicationDidBecomeActiveNotification"};
} // namespace msg

} // namespace hrl
