// The palette follows what the Preferences window, the clock list, the Clocks pane and the
// preferences store change.
#include "ClocksPalette.h"

#include "PaletteMenu.h"

#include "faces/ClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QGuiApplication>
#include <QScreen>

namespace hrl {

// Each handler captures this, so no registration may outlive the palette. The palette is
// registered as the observer, and msg::Object is passed with each name.
void ClocksPalette::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto observe = [this, &center](QLatin1String name,
                                   std::function<void(const Notification&)> handler) {
        center.addObserver(this, QString(name), QString(msg::Object), std::move(handler));
    };
    observe(msg::PaletteLevelChanged, [this](const Notification&) { applyLevel(); });
    observe(msg::PaletteBackgroundChanged, [this](const Notification&) { redisplay(); });
    observe(msg::PaletteOpacityChanged, [this](const Notification&) { _changeOpacity(); });
    observe(msg::PaletteTextOpacityChanged, [this](const Notification&) { redisplay(); });
    observe(msg::PaletteOrientationChanged, [this](const Notification&) { changeOrientation(); });
    observe(msg::PaletteStyleChanged, [this](const Notification&) { _changeStyle(); });
    observe(msg::PaletteDisplayChanged, [this](const Notification& n) {
        _changeDisplay(n.userInfo.value(msg::PaletteFontChangedKey).boolValue(),
                       n.userInfo.value(msg::PaletteDialScaleChangedKey).boolValue());
    });
    observe(msg::PaletteControlsChanged, [this](const Notification&) { _toggleControls(); });
    // A menu not made yet lists the fonts of its day when it is.
    observe(msg::PaletteFontsChanged, [this](const Notification&) {
        // The null check covers a menu that has not been made. actions() returns its list by
        // value, so actions that leave the menu as they are deleted do not disturb the walk. They
        // go before updateFontSubmenu runs, or the old entries would stay beside the new ones.
        if (QMenu* fonts = paletteSubmenu(QString(key::PaletteFont))) {
            qDeleteAll(fonts->actions());
            updateFontSubmenu();
        }
    });
    observe(msg::PaletteRotationStartedOrStopped,
            [this](const Notification&) { _startStopRotation(); });
    // The effect needs nothing: the next rotation step reads it.
    observe(msg::PaletteDelayChanged, [this](const Notification&) {
        if (rotating())
            _updateRotatingClock();
    });
    observe(msg::ClocksChanged, [this](const Notification& n) { onClocksChanged(n.userInfo); });
    observe(msg::ClocksChangedFromPane,
            [this](const Notification& n) { onClocksChanged(n.userInfo); });
    observe(msg::ShowPaletteOnPrimaryScreenChanged, [this](const Notification&) {
        // Switching the preference off moves nothing here. Switching it on is handled like a
        // change to the primary screen, and the pointer is null when Qt has no screen.
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (alwaysShowOnPrimaryScreen() && primary)
            screenChanged(primary->name());
    });
    observe(msg::ShowPaletteInAllSpacesChanged, [this](const Notification&) { applyLevel(); });
}

void ClocksPalette::onClocksChanged(const Dict& userInfo) {
    // A change that says what it affects is dropped unless its list has the visible field. A
    // change without that key goes through.
    if (userInfo.contains(msg::ChangeAffectsKey) &&
        !userInfo.value(msg::ChangeAffectsKey).array().contains(Value(QString(field::Visible))))
        return;
    const bool orderChanged = userInfo.value(msg::ClocksOrderChangedKey).boolValue();
    // The lambda borrows orderChanged and userInfo by reference, so it has to run before this
    // method returns.
    withPrimaryDisplay([&] {
        if (rotating()) {
            m_clocksOrderChanged = orderChanged;
            if (ClockView* f = viewWithTag(0)) {
                // After a reorder m_clockIndex may stand for another clock, so the face is not set
                // up from it here. The range test covers a list that has become shorter: with 3
                // clocks left, index 3 is skipped. Label style and size are still brought up to
                // date in both cases.
                if (!orderChanged && m_clockIndex >= 0 && m_clockIndex < clocks().numClocks())
                    setUpFace(*f, m_clockIndex, false);
                f->setLabelStyle(gPreferences->integerForKey(key::LabelStyle));
                f->setCheckSize(true);
            }
            refitRotatingClock(false);
        } else {
            // Without a rotation the whole palette is laid out again, so the index and the order
            // flag are simply handed on.
            relayOutAndRestartTick(userInfo.value(msg::IndexKey).integerValue(), orderChanged);
        }
    });
}

} // namespace hrl
