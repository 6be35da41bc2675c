/*
 * Draws a clock as the taskbar icon and rotates through the clocks visible there. startRotation
 * makes the picture, the drawer and the timer, and until then notifications are ignored. Each tick
 * picks the clock, draws it and sets the next tick for the end of its turn or the next change of
 * its time, whichever is sooner. When an effect is on, a second timer moves or fades the new
 * picture over a copy of the old one. stopRotation releases all this and restores the normal icon.
 */
#include "DockMenuController.h"

#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace hrl {

namespace {

// In seconds; the longest wait, used when there is no other clock to turn to or no clock at all.
constexpr double kOneClockInterval = 3600;
// The seconds in a thousandth of a day: 86400 / 1000.
constexpr double kBeat = 86.4;
// A tick that comes up to a millisecond early still counts as due.
constexpr double kDelayTolerance = 0.001;

qint64 dockEffect() {
    return gPreferences->integerForKey(key::DockEffect);
}
double dockDelay() {
    return gPreferences->doubleForKey(key::DockDelay);
}

} // namespace

void WindowIconSink::setApplicationIconImage(const QImage& image) {
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

void WindowIconSink::setNormalApplicationIcon() {
    const QString path =
        Bundle::mainBundle().pathForResource(QStringLiteral("Horalith"), QStringLiteral("png"));
    // Without the picture an empty icon replaces the clock, so no stale time stays behind.
    QGuiApplication::setWindowIcon(path.isEmpty() ? QIcon() : QIcon(path));
}

// The sink is kept by reference and has to outlive the controller.
DockMenuController::DockMenuController(DrawerFactory makeDrawer, DockIconSink& sink)
    : m_makeDrawer(std::move(makeDrawer)), m_sink(sink) {
    observe(QString(msg::DockDelayChanged), [this] { _rotateClocks(); });
    observe(QString(msg::DockStyleChanged), [this] {
        m_drawer = newDrawer();
        _rotateClocks();
    });
    // The effect is read at every tick.
    observe(QString(msg::DockBackgroundChanged), [this] {
        // The drawer needs no test: observe runs handlers only while the rotation timer exists,
        // and the drawer is made before that timer and released after it.
        m_drawer->setDarkBackground(gPreferences->boolForKey(key::DockDarkBackground));
        _rotateClocks();
    });
    observe(QString(msg::DockFormatChanged), [this] {
        m_drawer->setTruncateCity(gPreferences->boolForKey(key::ShortenCityInDock));
        _rotateClocks();
    });
    // These handlers need the notification's user info, which observe does not pass on.
    for (QLatin1String name :
         {msg::ClocksChanged, msg::ClocksChangedFromPane, msg::ClocksChangedFromPalette})
        NotificationCenter::defaultCenter().addObserver(this, QString(name), QString(msg::Object),
                                                        [this](const Notification& n) {
                                                            if (m_rotateClocksTimer)
                                                                onClocksChanged(n);
                                                        });
}

DockMenuController::~DockMenuController() {
    // The handlers capture this object and must not be called once it is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void DockMenuController::observe(const QString& name, std::function<void()> handler) {
    NotificationCenter::defaultCenter().addObserver(
        this, name, QString(msg::Object),
        [this, handler = std::move(handler)](const Notification&) {
            if (m_rotateClocksTimer)
                handler();
        });
}

std::unique_ptr<DockFaceDrawer> DockMenuController::newDrawer() const {
    return m_makeDrawer(gPreferences->integerForKey(key::DockStyle),
                        gPreferences->integerForKey(key::LabelStyle),
                        gPreferences->boolForKey(key::DockDarkBackground),
                        gPreferences->boolForKey(key::ShortenCityInDock));
}

void DockMenuController::startRotation() {
    m_dockIconImage = QImage(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels.
    m_dockIconImage.fill(Qt::transparent);
    m_drawer = newDrawer();
    m_clockIndex = gClocksList->nextVisibleClockInDockForIndex(gClocksList->numClocks() - 1);
    const Date date = now();
    m_clockStartDate = date;
    // No effect, as there is no earlier picture to change from.
    _drawDockIconForIndex(m_clockIndex, date, false);
    const double rotation =
        gClocksList->visibleClocksInDock() == 1 ? kOneClockInterval : dockDelay();
    // With a delay of 10 seconds at 12:00:57, a clock without seconds or beats gets its first tick
    // after 3 seconds, on the minute.
    scheduleRotation(std::min(rotation, nextChangeInterval(m_clockIndex, date)));
}

void DockMenuController::stopRotation() {
    // The timers go first, so no tick meets a released picture or drawer.
    m_effectTimer.reset();
    m_rotateClocksTimer.reset();
    m_sink.setNormalApplicationIcon();
    m_effectImage = QImage();
    m_dockIconImage = QImage();
    m_drawer.reset();
}

void DockMenuController::scheduleRotation(double interval) {
    // Remembered so that _rotateClocks can leave a timer with the right interval running.
    m_interval = interval;
    m_rotateClocksTimer = makeTimer();
    m_rotateClocksTimer->startRepeating(now().addingSeconds(interval), interval,
                                        [this] { _rotateClocks(); });
}

// Returns the seconds until the time shown for that clock changes. A negative index means there is
// no clock to show.
double DockMenuController::nextChangeInterval(qsizetype index, Date date) const {
    if (index < 0)
        return kOneClockInterval;
    // Seconds and beats change on the whole second, as the palette and the tray have them.
    const double fraction = date.unixTime() - std::floor(date.unixTime());
    if (gClocksList->showSecondsAtIndex(index))
        return 1 - fraction;
    if (gClocksList->useBeatsAtIndex(index)) {
        // Beats count the day of UTC+1 in thousandths.
        const double s = std::floor(std::fmod(std::floor(date.unixTime()) + 3600, 86400));
        // Rounded up to the whole second on which the new beat appears. At s = 3600 the beat is
        // 41, the next starts at 42 * 86.4 = 3628.8, so next is 3629 and 29 seconds remain, less
        // the fraction.
        const double next = std::ceil((std::floor(s / kBeat) + 1) * kBeat);
        return std::max(1.0, next - s) - fraction;
    }
    // To the start of the next minute of the clock's zone.
    const double second = std::fmod(date.unixTime() + gClocksList->gmtDeltaAtIndex(index), 60);
    // fmod keeps the sign of its operand, so times before 1970 can give a negative second: -15
    // becomes 45, which leaves 15.
    const double left = 60 - (second < 0 ? second + 60 : second);
    // A tick just short of the minute would otherwise schedule another almost at once.
    return left < kDelayTolerance ? 60 : left;
}

// Runs at ticks and after changed settings, so the time since m_clockStartDate decides whether to
// move on or just redraw the same clock.
void DockMenuController::_rotateClocks() {
    const Date date = now();
    bool effect = false;
    if (m_clocksOrderChanged) {
        // The old index may now stand for another clock, so the rotation begins anew.
        m_clockIndex = gClocksList->nextVisibleClockInDockForIndex(gClocksList->numClocks() - 1);
        m_clockStartDate = date;
    } else {
        const double elapsed = date.secondsSince(m_clockStartDate);
        if (elapsed >= dockDelay() - kDelayTolerance) {
            m_clockIndex = gClocksList->nextVisibleClockInDockForIndex(m_clockIndex);
            m_clockStartDate = date;
            // With fewer than two clocks there is no other picture to change to.
            effect = gClocksList->visibleClocksInDock() >= 2 && dockEffect() != 0;
        } else if (elapsed < 0) {
            // The system clock was set back.
            m_clockStartDate = date;
        }
    }
    _drawDockIconForIndex(m_clockIndex, date, effect);
    // What is left of the clock's turn: 4 seconds into a delay of 10 it is 6.
    const double rotation = gClocksList->visibleClocksInDock() == 1
                                ? kOneClockInterval
                                : dockDelay() - date.secondsSince(m_clockStartDate);
    const double interval = std::min(rotation, nextChangeInterval(m_clockIndex, date));
    m_clocksOrderChanged = false;
    // The timer repeats, so it is replaced only when the interval differs.
    if (!m_rotateClocksTimer || interval != m_interval)
        scheduleRotation(interval);
}

void DockMenuController::_drawDockIconForIndex(qsizetype index, Date date, bool playEffect) {
    if (m_effectTimer) {
        // A new picture while the last change is still playing: it shows at once.
        m_effectTimer.reset();
        m_effectImage = QImage();
        playEffect = false;
    } else if (playEffect) {
        // Copied before the picture is cleared below, since the effect plays over the old face.
        m_effectImage = m_dockIconImage.copy();
    }
    m_dockIconImage.fill(Qt::transparent);
    // Without a clock the icon stays transparent.
    if (index >= 0 && m_drawer) {
        QPainter painter(&m_dockIconImage);
        m_drawer->drawClockAtIndex(painter, index, date);
    }
    if (!playEffect) {
        m_sink.setApplicationIconImage(m_dockIconImage);
        return;
    }
    m_delta = 0.1;
    const qint64 effect = dockEffect();
    const double interval = _intervalForEffect(effect, dockDelay());
    m_effectTimer = makeTimer();
    m_effectTimer->startRepeating(now().addingSeconds(interval), interval,
                                  [this, effect] { _playEffect(effect); });
}

// Effect 1 uses shorter steps for short delays; at a delay of 1 it lasts about a third of a
// second.
double DockMenuController::_intervalForEffect(qint64 effect, double delay) {
    if (effect != 1)
        return 0.04;
    if (delay == 1)
        return 0.03;
    return delay == 2 ? 0.04 : 0.05;
}

void DockMenuController::_playEffect(qint64 effect) {
    // The last step shows the finished picture itself, so rounding in m_delta leaves no trace.
    if (m_delta >= 1) {
        m_effectTimer.reset();
        m_effectImage = QImage();
        m_sink.setApplicationIconImage(m_dockIconImage);
        return;
    }
    // Each frame starts from the untouched old picture; drawing onto the previous frame would pile
    // the steps up.
    QImage frame = m_effectImage.copy();
    {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QSizeF size = m_drawer ? m_drawer->clockSize() : QSizeF();
        if (effect == 1) {
            painter.setOpacity(m_delta);
            painter.drawImage(QPointF(0, 0), m_dockIconImage);
        } else if (effect == 2) {
            // Slides in from the left: at width 100 and m_delta 0.3 the picture is drawn at x =
            // -70.
            painter.drawImage(QPointF(size.width() * (m_delta - 1), 0), m_dockIconImage);
        } else {
            // Up from below: the face's y-up offset, flipped.
            painter.drawImage(QPointF(0, size.height() * (1 - m_delta)), m_dockIconImage);
        }
    }
    m_sink.setApplicationIconImage(frame);
    m_delta += 0.1;
}

void DockMenuController::onClocksChanged(const Notification& n) {
    const Value affects = n.userInfo.value(QString(msg::ChangeAffectsKey));
    // The change may name one field or a list of them, and it matters here only if VisibleInDock
    // is among them. Without the entry it is taken to concern the icon.
    if (!affects.isNull()) {
        bool dock = affects.isString() && affects.string() == field::VisibleInDock;
        for (const Value& v : affects.array())
            dock |= v.string() == field::VisibleInDock;
        if (!dock)
            return;
    }
    // Set before _rotateClocks, which acts on it and clears it.
    m_clocksOrderChanged = n.userInfo.value(QString(msg::ClocksOrderChangedKey)).boolValue();
    m_drawer->setLabelStyle(gPreferences->integerForKey(key::LabelStyle));
    _rotateClocks();
}

} // namespace hrl
