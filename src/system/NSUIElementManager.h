#pragma once

#include "platform/plist/Value.h"

#include <QString>

namespace hrl {

// The "NSUIElement" entry of the application's Info.plist: "1" starts the program as an
// agent without a taskbar icon, "0" as an ordinary application. The value is read once, as
// the program was launched; a write changes only what the next launch reads.
//
// An installed bundle is usually read-only, so a per-user overlay
// ($XDG_CONFIG_HOME/Vellora/Horalith4/Info.plist) is read over it and takes the writes the
// bundle cannot take. A write to the bundle removes the overlay's entry, so that the bundle
// is the one place that holds the flag again.
class NSUIElementManager {
public:
    // The shared manager of the main bundle and the user's overlay, made on first use.
    static NSUIElementManager& sharedElementManager();
    static QString defaultOverlayPath();

    NSUIElementManager(QString bundlePath, QString overlayPath);

    // The launch-time value: the overlay's when it has one, else the bundle's; null when
    // neither has the key.
    const Value& NSUIElement() const { return m_launchValue; }
    // Exactly the string "0"; a missing key, a number or a boolean answer false.
    bool applicationIconInDockIsVisible() const;
    // Whether setNSUIElement can store a value: in the bundle (its folder and Info.plist are
    // writable) or else in the overlay.
    bool infoPlistWritable() const;
    bool bundleInfoPlistWritable() const;
    // Stores "0" or "1" for the next launch; false when nothing could be written.
    bool setNSUIElement(const QString& value);

    QString infoPlistPath() const;
    const QString& overlayPath() const { return m_overlayPath; }

private:
    bool writeToBundle(const QString& value);
    bool writeToOverlay(const QString& value);
    void dropOverlayValue();

    QString m_bundlePath;
    QString m_overlayPath;
    Value m_launchValue;
};

} // namespace hrl
