#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace hrl {

class Timer;

// What changed about one screen; the bits keep the values the palette's rule was written for.
namespace display_change {
inline constexpr quint32 kMoved = 0x2;
inline constexpr quint32 kSetMode = 0x8;
inline constexpr quint32 kAdded = 0x10;
inline constexpr quint32 kRemoved = 0x20;
inline constexpr quint32 kDisabled = 0x200;
inline constexpr quint32 kMirrored = 0x400;
inline constexpr quint32 kUnmirrored = 0x800;
inline constexpr quint32 kDesktopShapeChanged = 0x1000;
} // namespace display_change

// The screen the palette is to be re-placed on after screen `changed` changed in the ways of
// `flags`, or nothing. `settled` is the palette's screen when it was last placed (empty:
// none), `primary` the primary screen.
std::optional<QString> replacementScreen(const QString& settled, const QString& changed,
                                         quint32 flags, const QString& primary,
                                         bool alwaysOnPrimary);

// Follows Qt's screen signals for the palette: a burst of them asks for one re-placement,
// 10 ms after the first one that matters.
class DisplayChangeFollower : public QObject {
    Q_OBJECT
public:
    struct Palette {
        std::function<QString()> currentScreen;            // the palette window's screen
        std::function<bool()> alwaysOnPrimary;             // "AlwaysShowPaletteOnPrimaryScreen"
        std::function<void(const QString&)> screenChanged; // re-place on that screen
    };
    explicit DisplayChangeFollower(Palette palette, QObject* parent = nullptr);
    ~DisplayChangeFollower() override;

    // The palette has been placed: its screen now is the one later changes are judged by.
    void settle();
    // One change of screen `name` (Qt's signals arrive here; tests call it directly).
    void screenEvent(const QString& name, quint32 flags);
    bool isScheduled() const { return m_scheduled; }

private:
    void watch(QScreen* screen);
    static QString primaryName();

    Palette m_palette;
    QString m_settled;
    bool m_scheduled = false;
    std::unique_ptr<Timer> m_timer;
};

} // namespace hrl
