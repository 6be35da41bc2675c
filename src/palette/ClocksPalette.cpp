#include "ClocksPalette.h"

#include "ClockDrop.h"
#include "DisplayChanges.h"
#include "PaletteGeometry.h"
#include "PaletteLayout.h"
#include "PaletteLevel.h"
#include "PaletteLogging.h"
#include "PaletteOwner.h"
#include "PoofAnimation.h"
#include "TransparentContentView.h"
#include "VLWidget.h"

#include "faces/AnalogClockView.h"
#include "faces/DigitalClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/Color.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenGeometry.h"
#include "platform/TimeSource.h"
#include "platform/WindowSystem.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace hrl {

ClocksPalette* gClocksPalette = nullptr;

namespace {

constexpr double kNoFaceInterval = 3600;

std::optional<QFont> paletteFont() {
    const QString family = gPreferences->stringForKey(key::PaletteFont);
    if (family.isEmpty() || !QFontDatabase::families().contains(family))
        return std::nullopt;
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(gPreferences->doubleForKey(key::PaletteFontSize)))));
    return font;
}

bool boolPref(QLatin1String key) { return gPreferences->boolForKey(key); }
qint64 intPref(QLatin1String key) { return gPreferences->integerForKey(key); }

QSizeF qsize(Size s) { return {s.width, s.height}; }
Size designSize(QSize s) { return {double(s.width()), double(s.height())}; }

} // namespace

ClocksPalette::ClocksPalette(PaletteOwner* owner, ClocksList* clocks, VLDateTimePreferences* dateTime)
    : OverlayWindow(Rect{}, gPreferences->boolForKey(key::VerticalPalette)), m_owner(owner), m_clocks(clocks), m_dateTime(dateTime) {
    // A first run starts from a small seed in the primary screen's corner; the first build
    // sizes it to its faces.
    Rect frame = rectFromString(gPreferences->stringForKey(key::PaletteFrame)).value_or(Rect{});
    if (frame.size.width == 0) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        frame = seedPaletteFrame(primary ? visibleFrame(primary) : std::nullopt);
        gPreferences->setString(key::PaletteFrame, rectToString(frame));
    }
    setFrame(frame);

    m_font = paletteFont();
    applyPaletteLevel(*this, intPref(key::PaletteLevel));
    setShowOnAllDesktops(paletteOnAllDesktops(intPref(key::PaletteLevel), boolPref(key::ShowPaletteInAllSpaces)));
    setAcceptDrops(true);
    if (gAdjustMaximumLineHeight)
        HRLAdjustMaximumLineHeight(m_paragraphStyle, m_font ? &*m_font : nullptr);

    m_hidePaletteControls = boolPref(key::HidePaletteControls);
    const bool vert = vertical();
    if (!m_hidePaletteControls)
        addCloseBox([this] {
            if (m_owner)
                m_owner->closeClocksPalette();
        }, vert);
    if (!rotating()) {
        if (intPref(key::FirstDisplayedClock) == -1 || intPref(key::LastDisplayedClock) == -1) {
            gPreferences->setInteger(key::FirstDisplayedClock, this->clocks().firstVisibleClock());
            gPreferences->setInteger(key::LastDisplayedClock, this->clocks().lastVisibleClock());
        }
        if (!m_hidePaletteControls)
            addResize(nullptr, vert);
    }
    m_clockMinSize = _clockMinSize();

    m_displayChanges = std::make_unique<DisplayChangeFollower>(DisplayChangeFollower::Palette{
        [this] { return windowScreenName(); }, [this] { return alwaysShowOnPrimaryScreen(); },
        [this](const QString& screen) { screenChanged(screen); }});
    gClocksPalette = this;
}

ClocksPalette::~ClocksPalette() {
    if (gClocksPalette == this)
        gClocksPalette = nullptr;
}

ClocksList& ClocksPalette::clocks() const { return m_clocks ? *m_clocks : *gClocksList; }
bool ClocksPalette::vertical() const { return boolPref(key::VerticalPalette); }
bool ClocksPalette::rotating() const { return boolPref(key::RotateClocksInPalette); }
bool ClocksPalette::alwaysShowOnPrimaryScreen() const { return boolPref(key::AlwaysShowPaletteOnPrimaryScreen); }

ClockView* ClocksPalette::viewWithTag(qint64 tag) const {
    for (ClockView* v : contentView()->findChildren<ClockView*>(Qt::FindDirectChildrenOnly))
        if (v->tag() == tag)
            return v;
    return nullptr;
}

void ClocksPalette::withPrimaryDisplay(const std::function<void()>& work) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (alwaysShowOnPrimaryScreen() && primary)
        setDisplayID(primary->name());
    work();
    setDisplayID(QString());
}

// ---- Start and stop ----

void ClocksPalette::orderFront() {
    if (!m_paletteTimer) {
        withPrimaryDisplay([this] {
            m_paletteDate = now();
            if (rotating()) {
                m_clockIndex = clocks().firstVisibleClock();
                m_clockStartDate = m_paletteDate;
                _updateWithNewMaxSizeByPlayingEffect(false, true);
                startTick(_setIntervalAndCheckSizeForDelay(clocks().visibleClocks() == 1 ? 3600
                                                                                         : gPreferences->doubleForKey(key::PaletteDelay)),
                          true);
            } else {
                _updateWithNewMaxSizeByDisplayingClock(-1, true, false);
                startTick(_setIntervalsAndCheckSize(), false);
            }
        });
        m_displayChanges->settle();
    }
    show();
    raise();
    if (level() == Level::Normal)
        activateWindow();
}

void ClocksPalette::close() {
    stopTick();
    m_effectTimer.reset();
    hide();
}

// ---- Faces ----

ClockView* ClocksPalette::_allocClockView(std::optional<Date> date, qint64 index, qint64 tag, QSizeF fixedSize,
                                          double opacity) {
    const QPointF origin(0, 0);
    if (intPref(key::PaletteStyle) != 0)
        return new AnalogClockView(date, index, tag, m_font, gPreferences->doubleForKey(key::PaletteDialScale), opacity,
                                   origin, fixedSize, m_clockMinSize, m_clocks, m_dateTime, contentView());
    return new DigitalClockView(date, index, tag, m_font, 1.0, opacity, origin, fixedSize, m_clockMinSize, m_clocks,
                                m_dateTime, contentView());
}

QSizeF ClocksPalette::_clockMinSize() const {
    if (rotating() || !closeBox())
        return {-1, -1};
    return qsize(closeBox()->requiredSize());
}

void ClocksPalette::setUpFace(ClockView& face, qsizetype index, bool labelStyle) const {
    const std::optional<RGBA> c = clocks().labelColorAtIndex(index);
    face.setLabelColor(c ? std::optional<QBrush>(QColor::fromRgbF(float(c->r), float(c->g), float(c->b), float(c->a)))
                         : std::nullopt);
    face.setUseBeats(clocks().useBeatsAtIndex(index));
    face.setShowSeconds(clocks().showSecondsAtIndex(index));
    if (labelStyle)
        face.setLabelStyle(intPref(key::LabelStyle));
}

QSizeF ClocksPalette::maximumSize(qsizetype first, qsizetype last) const {
    const QFont font = m_font.value_or(QFont());
    return clocks().maximumSizeForDate(m_paletteDate, first, last,
                                       TextLinesMeasurer(font, m_paragraphStyle.maximumLineHeight));
}

std::vector<qsizetype> ClocksPalette::displayedVisibleClocks(qsizetype first, qsizetype last) const {
    std::vector<qsizetype> out;
    for (qsizetype i = std::max<qsizetype>(first, 0); i <= last && i < clocks().numClocks(); ++i)
        if (clocks().isVisibleAtIndex(i))
            out.push_back(i);
    return out;
}

void ClocksPalette::removeFacesFrom(qint64 tag) {
    for (ClockView* v : contentView()->findChildren<ClockView*>(Qt::FindDirectChildrenOnly))
        if (v->tag() >= tag) {
            v->hide();
            v->setTag(-1);
            v->deleteLater();
        }
}

Rect ClocksPalette::savedFrame() const {
    return rectFromString(gPreferences->stringForKey(key::PaletteFrame)).value_or(Rect{});
}

Rect ClocksPalette::constrained(const Rect& frame) const {
    return palette_layout::constrainToScreen(frame, screenFrame(), intPref(key::PaletteAnchor),
                                             gPreferences->doubleForKey(key::PaletteHorizontalOffset),
                                             gPreferences->doubleForKey(key::PaletteVerticalOffset));
}

void ClocksPalette::setFrame(const Rect& frame) {
    const bool was = m_placing;
    m_placing = true;
    // The grip finds the palette's size fixed: it only resizes it live once that can
    // re-lay the faces out.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFrame(*this, frame);
    setFixedSize(size());
    m_placing = was;
}

void ClocksPalette::applyFrame(Rect frame, const std::vector<Point>& origins) {
    setFrame(frame);
    const double h = frame.size.height;
    for (qint64 tag = 0; tag < qint64(origins.size()); ++tag)
        if (ClockView* v = viewWithTag(tag)) {
            const QSizeF s = v->size();
            v->move(QPoint(int(std::lround(origins[tag].x)), int(std::lround(h - origins[tag].y - s.height()))));
            v->show();
        }
    storeFrame();
    contentView()->update();
}

void ClocksPalette::storeFrame() {
    Rect frame = windowFrame(*this);
    // Without a known position (Wayland) the stored corner stays.
    if (!windowSystem().canPlaceWindows())
        frame = palette_layout::keepTopLeft(savedFrame(), frame.size);
    gPreferences->setString(key::PaletteFrame, rectToString(frame));
}

void ClocksPalette::moveEvent(QMoveEvent* event) {
    OverlayWindow::moveEvent(event);
    if (isVisible() && !m_placing)
        storeFrame();
}

void ClocksPalette::resizeEvent(QResizeEvent* event) {
    OverlayWindow::resizeEvent(event);
    if (isVisible() && !m_placing) {
        storeFrame();
        if (vertical())
            updateWidgetTrackingRects();
    }
}

void ClocksPalette::updateScrollers() {
    if (controlsShown() && !rotating() && clocks().displayedClocks() < clocks().visibleClocks())
        addScrollers([this] { scrollClocksUp(); }, [this] { scrollClocksDown(); }, vertical());
    else if (hasScrollers())
        removeScrollers();
}

void ClocksPalette::_updateWithNewMaxSizeByDisplayingClock(qint64 clock, bool constrain, bool updateShadow) {
    qsizetype first = intPref(key::FirstDisplayedClock), last = intPref(key::LastDisplayedClock);
    const bool vert = vertical();
    QSizeF m = maximumSize(first, last);
    auto fixedFor = [vert](QSizeF max) { return vert ? QSizeF(max.width(), -1) : QSizeF(-1, max.height()); };
    ClockView* face0 = viewWithTag(0);
    const double opacity = face0 ? face0->opacity() : gPreferences->doubleForKey(key::PaletteOpacity);

    std::vector<qsizetype> shown = displayedVisibleClocks(first, last);
    if (constrain && !shown.empty()) {
        std::unique_ptr<ClockView> temporary;
        const ClockView* measure = face0;
        if (!measure) {
            temporary.reset(_allocClockView(std::nullopt, 0, 0, m, opacity));
            temporary->setParent(nullptr);
            measure = temporary.get();
        }
        std::vector<palette_layout::ClockExtent> extents;
        for (qsizetype i : shown) {
            const QSizeF s = measure->requiredSizeForDate(m_paletteDate, i, fixedFor(m), m_clockMinSize);
            extents.push_back({i, vert ? s.height() : s.width()});
        }
        const Rect screen = screenFrame();
        const auto kept = palette_layout::trimToFit(extents, vert ? screen.size.height : screen.size.width,
                                                    controlsShown(), clock);
        if (kept && (kept->first != first || kept->second != last)) {
            first = kept->first;
            last = kept->second;
            gPreferences->setInteger(key::FirstDisplayedClock, first);
            gPreferences->setInteger(key::LastDisplayedClock, last);
            m = maximumSize(first, last);
            shown = displayedVisibleClocks(first, last);
        }
    }

    if (vert)
        std::reverse(shown.begin(), shown.end());
    std::vector<Size> sizes;
    qint64 tag = 0;
    for (qsizetype i : shown) {
        ClockView* face = viewWithTag(tag);
        if (face) {
            face->setDate(m_paletteDate, i);
            setUpFace(*face, i, true);
            face->resize(face->requiredSizeWithFixedSize(fixedFor(m), m_clockMinSize).toSize());
        } else {
            face = _allocClockView(m_paletteDate, i, tag, fixedFor(m), opacity);
            setUpFace(*face, i, true);
            face->resize(face->requiredSizeWithFixedSize(fixedFor(m), m_clockMinSize).toSize());
        }
        sizes.push_back(designSize(face->size()));
        ++tag;
    }
    removeFacesFrom(tag);
    m_numViews = tag;

    const palette_layout::FaceLayout layout = palette_layout::layoutFaces(sizes, vert, controlsShown());
    const Rect saved = savedFrame();
    Rect frame = palette_layout::keepTopLeft(saved, layout.window);
    if (constrain)
        frame = constrained(frame);
    updateScrollers();
    applyFrame(frame, layout.origins);
    if (updateShadow && layout.window == saved.size)
        this->updateShadow();
}

void ClocksPalette::_updateWithNewMaxSizeByPlayingEffect(bool playEffect, bool constrain) {
    const QSizeF m = maximumSize(clocks().firstVisibleClock(), this->clocks().lastVisibleClock());
    ClockView* face = viewWithTag(0);
    if (face) {
        face->resize(face->requiredSizeWithFixedSize(m, m_clockMinSize).toSize());
        if (playEffect)
            face->setNewImage(face->imageWithOpacity(face->opacity()));
    } else if (m_clockIndex >= 0) {
        face = _allocClockView(m_paletteDate, m_clockIndex, 0, m, gPreferences->doubleForKey(key::PaletteOpacity));
        setUpFace(*face, m_clockIndex, true);
        face->resize(face->requiredSizeWithFixedSize(m, m_clockMinSize).toSize());
    }
    removeFacesFrom(1);
    m_numViews = face ? 1 : 0;
    const palette_layout::FaceLayout layout =
        palette_layout::layoutRotationFace(face ? designSize(face->size()) : Size{}, vertical(), controlsShown());
    Rect frame = palette_layout::keepTopLeft(savedFrame(), layout.window);
    if (constrain)
        frame = constrained(frame);
    applyFrame(frame, layout.origins);
}

qsizetype ClocksPalette::_maxDisplayableClocks() const {
    const bool vert = vertical();
    const QSizeF m = maximumSize(clocks().firstVisibleClock(), this->clocks().lastVisibleClock());
    const QSizeF fixed = vert ? QSizeF(m.width(), -1) : QSizeF(-1, m.height());
    std::unique_ptr<ClockView> temporary;
    const ClockView* measure = viewWithTag(0);
    if (!measure) {
        temporary.reset(const_cast<ClocksPalette*>(this)->_allocClockView(std::nullopt, 0, 0, m, 1.0));
        temporary->setParent(nullptr);
        measure = temporary.get();
    }
    std::vector<palette_layout::ClockExtent> extents;
    for (qsizetype i : displayedVisibleClocks(0, clocks().numClocks() - 1)) {
        const QSizeF s = measure->requiredSizeForDate(m_paletteDate, i, fixed, m_clockMinSize);
        extents.push_back({i, vert ? s.height() : s.width()});
    }
    const Rect screen = screenFrame();
    return palette_layout::maxDisplayableClocks(extents, vert ? screen.size.height : screen.size.width,
                                                controlsShown(), intPref(key::FirstDisplayedClock));
}

// ---- Scrolling, orientation, screens ----

void ClocksPalette::scrollClocksUp() {
    const qsizetype first = intPref(key::FirstDisplayedClock);
    if (first <= clocks().firstVisibleClock() || m_numViews < 1)
        return;
    const qsizetype f = clocks().previousVisibleClockForIndex(first);
    const qsizetype l = clocks().visibleClockFromIndex(f, m_numViews, false);
    gPreferences->setInteger(key::FirstDisplayedClock, f);
    gPreferences->setInteger(key::LastDisplayedClock, l);
    m_paletteDate = now();
    withPrimaryDisplay([this] { _updateWithNewMaxSizeByDisplayingClock(-1, false, true); });
    startTick(_setIntervalsAndCheckSize(), false);
}

void ClocksPalette::scrollClocksDown() {
    const qsizetype last = intPref(key::LastDisplayedClock);
    if (last >= clocks().lastVisibleClock() || m_numViews < 1)
        return;
    const qsizetype l = clocks().nextVisibleClockForIndex(last);
    const qsizetype f = clocks().visibleClockFromIndex(l, m_numViews, true);
    gPreferences->setInteger(key::FirstDisplayedClock, f);
    gPreferences->setInteger(key::LastDisplayedClock, l);
    m_paletteDate = now();
    withPrimaryDisplay([this] { _updateWithNewMaxSizeByDisplayingClock(-1, false, true); });
    startTick(_setIntervalsAndCheckSize(), false);
}

void ClocksPalette::changeOrientation() {
    setVerticalDisplay(vertical());
    m_clockMinSize = _clockMinSize();
    withPrimaryDisplay([this] {
        if (rotating()) {
            if (ClockView* f = viewWithTag(0))
                f->setCheckSize(true);
            m_constrainToScreen = true;
            _updateRotatingClock();
            return;
        }
        stopTick();
        m_paletteDate = now();
        _updateWithNewMaxSizeByDisplayingClock(-1, true, true);
        startTick(_setIntervalsAndCheckSize(), false);
    });
}

void ClocksPalette::screenChanged(const QString& screenName) {
    setDisplayID(screenName);
    if (rotating()) {
        if (ClockView* f = viewWithTag(0))
            f->setCheckSize(true);
        m_constrainToScreen = true;
        _updateRotatingClock();
    } else if (m_paletteTimer) {
        stopTick();
        m_paletteDate = now();
        _updateWithNewMaxSizeByDisplayingClock(-1, true, false);
        startTick(_setIntervalsAndCheckSize(), false);
    }
    setDisplayID(QString());
    m_displayChanges->settle();
}

// ---- The tick ----

palette_tick::ClockTraits ClocksPalette::traits(qsizetype i) const {
    palette_tick::ClockTraits t{clocks().showSecondsAtIndex(i), clocks().useBeatsAtIndex(i), 0,
                                clocks().showDateOrWeekdayAtIndex(i), clocks().showDateOrWeekdayOrDateChangeAtIndex(i)};
    // The offset takes a look at the zone's rules: only minute clocks need it.
    if (!t.showSeconds && !t.useBeats)
        t.offset = clocks().gmtDeltaAtIndex(i);
    return t;
}

std::vector<ClockView*> ClocksPalette::facesByTag() const {
    std::vector<ClockView*> faces(size_t(std::max<qint64>(m_numViews, 0)), nullptr);
    for (ClockView* v : contentView()->findChildren<ClockView*>(Qt::FindDirectChildrenOnly))
        if (v->tag() >= 0 && v->tag() < m_numViews)
            faces[size_t(v->tag())] = v;
    return faces;
}

void ClocksPalette::startTick(double interval, bool rotation) {
    m_paletteTimer = makeTimer();
    m_tickInterval = interval;
    m_paletteTimer->startRepeating(palette_tick::firstFire(m_paletteDate, interval), interval, [this, rotation] {
        qCDebug(lcPaletteTick, "tick %.3f", now().unixTime());
        if (rotation)
            _updateRotatingClockAction();
        else
            _updateClocksAction();
    });
}

void ClocksPalette::stopTick() {
    m_paletteTimer.reset();
    m_tickInterval = 0;
}

double ClocksPalette::_setIntervalsAndCheckSize() {
    if (m_numViews < 1)
        return kNoFaceInterval;
    const Date d = m_paletteDate;
    const qsizetype n = clocks().numClocks();
    double interval = kNoFaceInterval;
    const std::vector<ClockView*> faces = facesByTag();
    std::vector<palette_tick::ClockTraits> traitsByTag(faces.size());
    for (size_t tag = 0; tag < faces.size(); ++tag) {
        ClockView* face = faces[tag];
        if (!face || face->index() < 0 || face->index() >= n)
            continue;
        const palette_tick::ClockTraits& t = traitsByTag[tag] = traits(face->index());
        const double u = palette_tick::isStale(t, face->date(), d) ? 1 : palette_tick::unitInterval(t, d);
        face->setInterval(u);
        interval = std::min(interval, u);
    }
    const Date next = d.addingSeconds(interval);
    for (size_t tag = 0; tag < faces.size(); ++tag) {
        ClockView* face = faces[tag];
        if (!face)
            continue;
        const qsizetype i = face->index();
        const palette_tick::ClockTraits& t = traitsByTag[tag];
        bool check = false;
        if (i >= 0 && i < n && palette_tick::sameWholeSeconds(face->interval(), interval) && face->date() &&
            (face->isDigital() || t.showDateOrWeekday)) {
            // Analog faces keep no zone of their own: their day is the clock's.
            const int32_t zone = face->isDigital() && face->timeZone() ? *face->timeZone() : clocks().gmtDeltaAtIndex(i);
            check = palette_tick::sizeMayChange(t, face->isDigital(), *face->date(), next, zone);
        }
        face->setCheckSize(check);
    }
    return interval;
}

void ClocksPalette::_updateClocksAction() {
    const double firing = m_tickInterval;
    m_paletteDate = now();
    withPrimaryDisplay([this, firing] {
        const qsizetype n = clocks().numClocks();
        const bool vert = vertical();
        std::vector<ClockView*> visited;
        for (ClockView* face : facesByTag())
            if (face && face->index() < n && palette_tick::sameWholeSeconds(face->interval(), firing)) {
                face->setDate(m_paletteDate);
                visited.push_back(face);
            }
        if (visited.empty())
            return;
        std::optional<QSizeF> m;
        auto maxSize = [&] {
            if (!m)
                m = maximumSize(intPref(key::FirstDisplayedClock), intPref(key::LastDisplayedClock));
            return *m;
        };
        auto resizeWindow = [this](double delta) {
            Rect frame = savedFrame();
            frame.size.width += delta;
            if (alwaysShowOnPrimaryScreen() || intPref(key::PaletteAnchor) != 0)
                frame = constrained(frame);
            std::vector<Point> origins;
            const double h = frame.size.height;
            for (qint64 tag = 0; tag < m_numViews; ++tag) {
                const ClockView* v = viewWithTag(tag);
                origins.push_back(v ? Point{double(v->x()), h - v->y() - v->height()} : Point{});
            }
            applyFrame(frame, origins);
        };
        if (vert) {
            double widest = -1;
            for (ClockView* face : visited)
                if (face->checkSize())
                    widest = std::max(widest,
                                      face->requiredSizeWithFixedSize(QSizeF(maxSize().width(), -1), m_clockMinSize).width());
            const double w0 = visited.front()->width();
            if (widest > -1 && std::lround(widest) != std::lround(w0)) {
                for (ClockView* face : visited)
                    face->resize(int(std::lround(widest)), face->height());
                resizeWindow(std::lround(widest) - w0);
            }
        } else {
            int shift = 0;
            bool changed = false;
            for (ClockView* face : visited) {
                int delta = 0;
                if (face->checkSize())
                    delta = int(std::lround(face->requiredSizeWithFixedSize(QSizeF(-1, -1), m_clockMinSize).width())) -
                            face->width();
                changed = changed || delta != 0;
                if (shift != 0 || delta != 0)
                    face->setGeometry(face->x() + shift, face->y(), face->width() + delta, face->height());
                shift += delta;
            }
            if (shift == 0 && changed)
                updateShadow();
            if (shift != 0)
                resizeWindow(shift);
        }
    });
    const double interval = _setIntervalsAndCheckSize();
    if (!palette_tick::sameWholeSeconds(interval, firing))
        startTick(interval, false);
}

// ---- Rotation ----

double ClocksPalette::_setIntervalAndCheckSizeForDelay(double delay) {
    ClockView* face = viewWithTag(0);
    if (!face || m_clockIndex < 0 || m_clockIndex >= clocks().numClocks())
        return std::max(1.0, std::min(delay, kNoFaceInterval));
    const Date d = m_paletteDate;
    const double x = std::min(delay, palette_tick::unitInterval(traits(m_clockIndex), d));
    const Date next = d.addingSeconds(x);
    bool check = false;
    for (qsizetype i : displayedVisibleClocks(0, clocks().numClocks() - 1))
        check = check || palette_tick::sizeMayChange(traits(i), face->isDigital(), d, next, clocks().gmtDeltaAtIndex(i));
    face->setInterval(x);
    face->setCheckSize(check);
    return x;
}

void ClocksPalette::_updateRotatingClockAction() {
    withPrimaryDisplay([this] { _updateRotatingClock(); });
}

void ClocksPalette::_updateRotatingClock() {
    const double firing = m_tickInterval;
    const Date d = now();
    m_paletteDate = d;
    ClockView* f = viewWithTag(0);
    const double delay = gPreferences->doubleForKey(key::PaletteDelay);
    bool advanced = false;
    if (m_clocksOrderChanged) {
        m_clockIndex = clocks().nextVisibleClockForIndex(clocks().numClocks() - 1);
        m_clockStartDate = d;
        advanced = true;
    } else {
        const double e = m_clockStartDate ? d.secondsSince(*m_clockStartDate) : 0;
        if (e >= delay - 0.001) {
            if (f && f->isHighlighted()) {
                m_clockStartDate = d;
            } else {
                m_clockIndex = clocks().nextVisibleClockForIndex(m_clockIndex);
                m_clockStartDate = d;
                advanced = clocks().visibleClocks() > 1;
            }
        } else if (e < 0) {
            m_clockStartDate = d;
        }
    }
    auto constrainNow = [this] {
        if (!m_constrainToScreen)
            m_constrainToScreen = alwaysShowOnPrimaryScreen() || intPref(key::PaletteAnchor) != 0;
        return m_constrainToScreen;
    };
    const qint64 effect = intPref(key::PaletteEffect);
    // A transition still running ends at once, and the new clock comes without one.
    const bool wasRunning = bool(m_effectTimer);
    if (wasRunning)
        _stopEffect();
    if (f && !wasRunning && advanced && !m_clocksOrderChanged && effect != 0 && isVisible()) {
        f->setEffect(effect);
        f->setOldImage(f->imageWithOpacity(f->opacity()));
        f->setFraction(0.1);
        f->setDate(d, m_clockIndex);
        setUpFace(*f, m_clockIndex, false);
        if (f->checkSize())
            _updateWithNewMaxSizeByPlayingEffect(true, constrainNow());
        else
            f->setNewImage(f->imageWithOpacity(f->opacity()));
        m_effectInterval = palette_tick::intervalForEffect(effect, qint64(delay));
        m_effectTimer = makeTimer();
        m_effectTimer->startRepeating(d.addingSeconds(m_effectInterval), m_effectInterval, [this] { _playEffect(); });
    } else if (f) {
        f->setDate(d, m_clockIndex);
        if (advanced)
            setUpFace(*f, m_clockIndex, false);
        if (f->checkSize())
            _updateWithNewMaxSizeByPlayingEffect(false, constrainNow());
    }
    m_constrainToScreen = false;
    m_clocksOrderChanged = false;
    const double left = clocks().visibleClocks() == 1 ? 3600 : delay - d.secondsSince(m_clockStartDate.value_or(d));
    const double x = _setIntervalAndCheckSizeForDelay(left);
    if (!m_paletteTimer || !palette_tick::sameWholeSeconds(x, firing))
        startTick(x, true);
}

void ClocksPalette::_playEffect() {
    ClockView* f = viewWithTag(0);
    if (f && f->fraction() < 0.9)
        f->setFraction(f->fraction() + 0.1);
    else
        _stopEffect();
}

void ClocksPalette::_stopEffect() {
    m_effectTimer.reset();
    if (ClockView* f = viewWithTag(0)) {
        f->setOldImage(QImage());
        f->setNewImage(QImage());
        f->setEffect(0);
        f->setFraction(0);
    }
}

void ClocksPalette::_startStopRotation() {
    m_paletteDate = now();
    stopTick();
    m_clockMinSize = _clockMinSize();
    withPrimaryDisplay([this] {
        if (rotating()) {
            if (controlsShown()) {
                removeResize();
                removeScrollers();
            }
            m_clockStartDate = m_paletteDate;
            m_clockIndex = clocks().firstVisibleClock();
            removeFacesFrom(1);
            m_numViews = viewWithTag(0) ? 1 : 0;
            if (ClockView* f = viewWithTag(0)) {
                f->setDate(m_paletteDate, m_clockIndex);
                setUpFace(*f, m_clockIndex, false);
            }
            _updateWithNewMaxSizeByPlayingEffect(false, true);
            startTick(_setIntervalAndCheckSizeForDelay(clocks().visibleClocks() == 1
                                                           ? 3600
                                                           : gPreferences->doubleForKey(key::PaletteDelay)),
                      true);
        } else {
            if (m_effectTimer)
                _stopEffect();
            m_clockStartDate.reset();
            if (controlsShown())
                addResize(nullptr, vertical());
            _updateWithNewMaxSizeByDisplayingClock(-1, true, false);
            startTick(_setIntervalsAndCheckSize(), false);
        }
    });
}

// ---- Mouse ----

void ClocksPalette::mousePressEvent(QMouseEvent* event) {
    // A desktop-level palette comes up while the button is down.
    if (event->button() == Qt::LeftButton && intPref(key::PaletteLevel) == 2)
        setFloatingLevel();
    OverlayWindow::mousePressEvent(event);
}

void ClocksPalette::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && intPref(key::PaletteLevel) == 2)
        setWindowLevel(gPreferences->desktopWindowLevel());
    OverlayWindow::mouseReleaseEvent(event);
}

// ---- Dragging clocks ----

std::optional<qint64> ClocksPalette::ownClockDrag(const QDropEvent& event) const {
    // Only while one of our faces drags its clock.
    if (!m_clockDragActive)
        return std::nullopt;
    return clock_drop::decodeClockIndex(event.mimeData()->data(clock_drop::kMimeType), clocks().numClocks());
}

Point ClocksPalette::contentPoint(QPointF qtPosition) const {
    return {qtPosition.x(), height() - qtPosition.y()};
}

std::vector<clock_drop::FaceSlot> ClocksPalette::faceSlots() const {
    std::vector<clock_drop::FaceSlot> slots;
    for (qint64 tag = 0; tag < m_numViews; ++tag) {
        const ClockView* v = viewWithTag(tag);
        slots.push_back(v ? clock_drop::FaceSlot{v->index(), Rect{{double(v->x()), double(height() - v->y() - v->height())},
                                                                   {double(v->width()), double(v->height())}}}
                          : clock_drop::FaceSlot{});
    }
    return slots;
}

void ClocksPalette::applySlots(const std::vector<clock_drop::FaceSlot>& slots) {
    for (qint64 tag = 0; tag < qint64(slots.size()); ++tag)
        if (ClockView* v = viewWithTag(tag)) {
            if (v->index() != slots[tag].index)
                v->setIndex(slots[tag].index);
            v->move(int(std::lround(slots[tag].frame.origin.x)),
                    int(std::lround(height() - slots[tag].frame.maxY())));
        }
    contentView()->update();
    updateShadow();
}

void ClocksPalette::storeDisplayedRange(const std::vector<clock_drop::FaceSlot>& slots) {
    if (slots.empty())
        return;
    const bool vert = vertical();
    const qsizetype first = vert ? slots.back().index : slots.front().index;
    const qsizetype last = vert ? slots.front().index : slots.back().index;
    const auto [f, l] = clock_drop::displayedRangeWithDragged(first, last, m_draggedClockIndex);
    gPreferences->setInteger(key::FirstDisplayedClock, f);
    gPreferences->setInteger(key::LastDisplayedClock, l);
}

void ClocksPalette::postClocksChanged(bool visibilityChanged, bool orderChanged,
                                      std::optional<std::vector<qsizetype>> order) {
    Dict info{{QString(msg::UpdateClocksTableDateKey), Value(false)},
              {QString(msg::ClocksOrderChangedKey), Value(orderChanged)}};
    if (visibilityChanged)
        info.insert(QString(msg::ChangeAffectsKey), Value(Array{Value(QString(field::Visible))}));
    if (order) {
        Array perm;
        for (qsizetype i : *order)
            perm.append(Value(qint64(i)));
        info.insert(QString(msg::ClocksOrderKey), Value(perm));
    }
    NotificationCenter::defaultCenter().post(QString(msg::ClocksChangedFromPalette), QString(msg::Object), info);
}

void ClocksPalette::clockDragBegan() {
    stopTick();
    m_draggedClockIndex = -1;
    m_clockDragActive = true;
}

void ClocksPalette::liftClock(qint64 index) {
    m_draggedClockIndex = index;
    bool after = false;
    for (qint64 tag = 0; tag < m_numViews; ++tag) {
        ClockView* v = viewWithTag(tag);
        if (!v)
            continue;
        if (after) {
            v->setTag(tag - 1);
        } else if (v->index() == index) {
            // Kept, hidden, until the drag that it runs has returned.
            m_draggedSize = {double(v->width()), double(v->height())};
            v->hide();
            v->setTag(-1);
            m_liftedFace = v;
            after = true;
        }
    }
    if (after)
        --m_numViews;
    updateShadow();
}

void ClocksPalette::reenter(Point location) {
    const qint64 a = m_draggedClockIndex;
    const bool vert = vertical();
    std::vector<clock_drop::FaceSlot> slots = faceSlots();
    const qsizetype t = clock_drop::reentryTarget(
        slots, location, Rect{{0, 0}, {double(width()), double(height())}}, vert, a,
        intPref(key::LastDisplayedClock), boolPref(key::KeepClocksArranged),
        [this](qsizetype i) { return clocks().isVisibleAtIndex(i); });
    clocks().setIsVisible(true, a, QString(field::Visible));
    std::optional<std::vector<qsizetype>> order;
    if (t != a) {
        const qsizetype to = clock_drop::reentryPosition(a, t);
        order = clock_drop::movedOrder(clocks().numClocks(), a, to);
        const Dict clock = clocks().clockAtIndex(a);
        clocks().removeClockAtIndex(a);
        clocks().insertClock(clock, to);
    }
    clocks().saveClocks();
    const double step = clock_drop::step(m_draggedSize, vert);
    m_draggedClockIndex = clock_drop::openGap(slots, a, t, vert, step);
    storeDisplayedRange(slots);
    const Rect frame = clock_drop::grownForEntry(windowFrame(*this), step, vert, intPref(key::PaletteAnchor));
    const double oldHeight = height();
    setFrame(frame);
    // Slots are y-up in the old content: keep their distance from the top.
    for (auto& s : slots)
        s.frame.origin.y += frame.size.height - oldHeight;
    applySlots(slots);
    postClocksChanged(true, bool(order), order);
}

void ClocksPalette::dragEnterEvent(QDragEnterEvent* event) {
    const std::optional<qint64> index = ownClockDrag(*event);
    if (!index) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (m_draggedClockIndex < 0)
        liftClock(*index);
    else
        reenter(contentPoint(event->position()));
}

void ClocksPalette::dragMoveEvent(QDragMoveEvent* event) {
    if (!ownClockDrag(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (m_draggedClockIndex < 0 || boolPref(key::KeepClocksArranged))
        return;
    const qint64 a = m_draggedClockIndex;
    const bool vert = vertical();
    std::vector<clock_drop::FaceSlot> slots = faceSlots();
    const auto t = clock_drop::reorderTarget(slots, contentPoint(event->position()), m_draggedSize, vert, a);
    if (!t || *t == a)
        return;
    const qsizetype neighbour = a < *t ? clocks().nextVisibleClockForIndex(a) : clocks().previousVisibleClockForIndex(a);
    const std::vector<qsizetype> order = clock_drop::movedOrder(clocks().numClocks(), a, *t);
    const Dict clock = clocks().clockAtIndex(a);
    clocks().removeClockAtIndex(a);
    clocks().insertClock(clock, *t);
    clocks().saveClocks();
    clock_drop::shiftFacesForReorder(slots, a, *t, neighbour, vert, clock_drop::step(m_draggedSize, vert));
    applySlots(slots);
    m_draggedClockIndex = *t;
    storeDisplayedRange(slots);
    postClocksChanged(false, true, order);
}

void ClocksPalette::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
    if (!m_clockDragActive || m_draggedClockIndex < 0)
        return;
    const qint64 a = m_draggedClockIndex;
    const bool vert = vertical();
    clocks().setIsVisible(false, a, QString(field::Visible));
    clocks().saveClocks();
    std::vector<clock_drop::FaceSlot> slots = faceSlots();
    const double step = clock_drop::step(m_draggedSize, vert);
    clock_drop::closeGap(slots, a, vert, step);
    if (!slots.empty()) {
        gPreferences->setInteger(key::FirstDisplayedClock, vert ? slots.back().index : slots.front().index);
        gPreferences->setInteger(key::LastDisplayedClock, vert ? slots.front().index : slots.back().index);
    }
    const Rect frame = clock_drop::shrunkForExit(windowFrame(*this), step, vert, intPref(key::PaletteAnchor));
    const double oldHeight = height();
    setFrame(frame);
    for (auto& s : slots)
        s.frame.origin.y += frame.size.height - oldHeight;
    applySlots(slots);
    postClocksChanged(true, true, std::nullopt);
}

void ClocksPalette::dropEvent(QDropEvent* event) {
    if (!ownClockDrag(*event)) {
        event->ignore();
        return;
    }
    // The clock is in its place already.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ClocksPalette::clockDragEnded(bool dropped) {
    // Once per drag, whatever runs while it ends.
    if (!m_clockDragActive)
        return;
    m_clockDragActive = false;
    m_draggedClockIndex = -1;
    if (!dropped)
        runPoofAtPoint(QCursor::pos());
    if (m_liftedFace)
        m_liftedFace->deleteLater();
    m_liftedFace = nullptr;
    m_paletteDate = now();
    withPrimaryDisplay([this] {
        _updateWithNewMaxSizeByDisplayingClock(-1, alwaysShowOnPrimaryScreen() || intPref(key::PaletteAnchor) != 0, true);
    });
    // A palette closed during the drag stays stopped.
    if (isVisible())
        startTick(_setIntervalsAndCheckSize(), false);
    if (intPref(key::PaletteLevel) == 2)
        setWindowLevel(gPreferences->desktopWindowLevel());
}

} // namespace hrl
