#pragma once

#include "platform/windows/WindowSystem.h"

#include <QString>

namespace hrl {

// Where no window manager can be asked (Wayland, offscreen): says so once in the log.
class NullWindowSystem final : public WindowSystem {
public:
    explicit NullWindowSystem(QString platform);
    bool hasWindowManagement() const override { return false; }
    bool canPlaceWindows() const override;
    void setSkipTaskbar(QWindow*, bool) override { reportUnavailable(); }
    void setOnAllDesktops(QWindow*, bool) override { reportUnavailable(); }
    void setApplicationSkipsTaskbar(bool skip) override {
        WindowSystem::setApplicationSkipsTaskbar(skip);
        reportUnavailable();
    }
    // Wayland compositors always composite; offscreen keeps every pixel as drawn.
    bool compositorActive() const override { return true; }

private:
    void reportUnavailable();
    QString m_platform;
    bool m_reported = false;
};

} // namespace hrl
