/*
 * Decides when a change of screens calls for placing the palette again, and on which screen. Qt's
 * signals become flags for screenEvent, which asks replacementScreen for a target and, if there is
 * one, sets the timer. When it fires, the owner's callback places the palette and settle records
 * the screen it is on.
 */
#include "DisplayChanges.h"

#include "platform/time/TimeSource.h"

#include <QGuiApplication>
#include <QScreen>

namespace hrl {

using namespace display_change;

std::optional<QString> replacementScreen(const QString& settled, const QString& changed,
                                         quint32 flags, const QString& primary,
                                         bool alwaysOnPrimary) {
    // With no known screen, a change of whichever screen sends the palette to the primary one.
    if (settled.isEmpty())
        return primary;
    if (settled != changed)
        return std::nullopt;
    // Tested before the moves, so a screen that moved and was removed at once still gives the
    // primary one.
    if (flags & (kRemoved | kDisabled | kMirrored))
        return primary;
    if (alwaysOnPrimary && settled != primary)
        return primary;
    if ((flags & kUnmirrored) && settled != primary)
        return primary;
    if (flags & (kMoved | kSetMode | kDesktopShapeChanged))
        return settled;
    return std::nullopt;
}

DisplayChangeFollower::DisplayChangeFollower(Palette palette, QObject* parent)
    : QObject(parent), m_palette(std::move(palette)), m_timer(makeTimer()) {
    // Without a GUI application no signals are connected, but screenEvent can still be called
    // directly.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
            watch(s);
            screenEvent(s->name(), kAdded);
        });
        connect(app, &QGuiApplication::screenRemoved, this,
                [this](QScreen* s) { screenEvent(s->name(), kRemoved); });
        // A new primary screen matters to a palette kept on the primary one, whatever its
        // own screen does.
        connect(app, &QGuiApplication::primaryScreenChanged, this,
                [this](QScreen*) { screenEvent(m_settled, 0); });
        for (QScreen* s : QGuiApplication::screens())
            watch(s);
    }
    settle();
}

DisplayChangeFollower::~DisplayChangeFollower() = default;

void DisplayChangeFollower::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this,
            [this, screen] { screenEvent(screen->name(), kMoved | kSetMode); });
    connect(screen, &QScreen::availableGeometryChanged, this,
            [this, screen] { screenEvent(screen->name(), kDesktopShapeChanged); });
}

QString DisplayChangeFollower::primaryName() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->name() : QString();
}

void DisplayChangeFollower::settle() {
    m_settled = m_palette.currentScreen ? m_palette.currentScreen() : QString();
}

void DisplayChangeFollower::screenEvent(const QString& name, quint32 flags) {
    // Later events are dropped until the timer fires, so the target of the first one that matters
    // stands.
    if (m_scheduled)
        return;
    const bool alwaysOnPrimary = m_palette.alwaysOnPrimary && m_palette.alwaysOnPrimary();
    const std::optional<QString> target =
        replacementScreen(m_settled, name, flags, primaryName(), alwaysOnPrimary);
    if (!target)
        return;
    m_scheduled = true;
    m_timer->startAt(now().addingSeconds(0.01), [this, screen = *target] {
        // Cleared before the callback, so that a screen change during it can be scheduled in turn.
        m_scheduled = false;
        if (m_palette.screenChanged)
            m_palette.screenChanged(screen);
        // Read after the move, so later changes are judged by the new screen.
        settle();
    });
}

} // namespace hrl
