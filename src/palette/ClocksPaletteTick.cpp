/*
 * Keeps the faces on time, both for a palette with several clocks and for one that rotates through
 * them on a single face. A tick sets m_paletteDate, updates the faces that are due, refits the
 * window if their sizes changed, then works out the next interval and restarts the timer if that
 * differs. Size checks are decided one tick ahead and remembered on the face. In rotation the same
 * timer also counts down to the next clock, while m_effectTimer drives the transition between two
 * clocks.
 */
#include "ClocksPalette.h"

#include "PaletteLogging.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"

#include "faces/ClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/time/TimeSource.h"

#include <algorithm>
#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

namespace {

constexpr double kNoFaceInterval = 3600;

} // namespace

// ---- The tick ----

palette_tick::ClockTraits ClocksPalette::traits(qsizetype i) const {
    palette_tick::ClockTraits t{clocks().showSecondsAtIndex(i), clocks().useBeatsAtIndex(i), 0,
                                clocks().showDateOrWeekdayAtIndex(i), clocks().showDateOrWeekdayOrDateChangeAtIndex(i)};
    // The offset takes a look at the zone's rules: only minute clocks need it.
    if (!t.showSeconds && !t.useBeats)
        t.offset = clocks().gmtDeltaAtIndex(i);
    return t;
}

// The index in the result is the tag. A tag without a face leaves a null entry, which callers must
// test for, and faces with tags outside the range are left out.
std::vector<ClockView*> ClocksPalette::facesByTag() const {
    std::vector<ClockView*> faces(size_t(std::max<qint64>(m_numViews, 0)), nullptr);
    for (ClockView* v : contentView()->findChildren<ClockView*>(Qt::FindDirectChildrenOnly))
        if (v->tag() >= 0 && v->tag() < m_numViews)
            faces[size_t(v->tag())] = v;
    return faces;
}

// m_paletteDate must be current, since the first firing is reckoned from it. A timer already
// running is replaced.
void ClocksPalette::startTick(double interval, bool rotation) {
    m_paletteTimer = makeTimer();
    // The next tick compares the faces' own intervals with this value to find those that are due.
    m_tickInterval = interval;
    m_paletteTimer->startRepeating(palette_tick::firstFire(m_paletteDate, interval), interval, [this, rotation] {
        qCDebug(lcPaletteTick, "tick %.3f", now().unixTime());
        if (rotation)
            _updateRotatingClockAction();
        else
            _updateClocksAction();
    });
}

void ClocksPalette::refitRotatingClock(bool checkFaceSize) {
    if (checkFaceSize)
        if (ClockView* f = viewWithTag(0))
            f->setCheckSize(true);
    // Asks for the result to be kept on the screen even if no preference does.
    // _updateRotatingClock clears the request when it is done.
    m_constrainToScreen = true;
    _updateRotatingClock();
}

void ClocksPalette::relayOutAndRestartTick(qint64 clock, bool updateShadow) {
    stopTick();
    m_paletteDate = now();
    _updateWithNewMaxSizeByDisplayingClock(clock, true, updateShadow);
    startTick(_setIntervalsAndCheckSize(), false);
}

void ClocksPalette::stopTick() {
    m_paletteTimer.reset();
    m_tickInterval = 0;
}

double ClocksPalette::_setIntervalsAndCheckSize() { return _setIntervalsAndCheckSize(facesByTag()); }

// Gives each valid face its own interval and returns the shortest: faces with 1 and 60 give a tick
// of 1. With no faces the result is an hour.
double ClocksPalette::_setIntervalsAndCheckSize(const std::vector<ClockView*>& faces) {
    if (m_numViews < 1)
        return kNoFaceInterval;
    const Date d = m_paletteDate;
    const qsizetype n = clocks().numClocks();
    double interval = kNoFaceInterval;
    std::vector<palette_tick::ClockTraits> traitsByTag(faces.size());
    for (size_t tag = 0; tag < faces.size(); ++tag) {
        ClockView* face = faces[tag];
        if (!face || face->index() < 0 || face->index() >= n)
            continue;
        const palette_tick::ClockTraits& t = traitsByTag[tag] = traits(face->index());
        // A face whose date is out of step gets the short interval of one second, so it is brought
        // up to date soon.
        const double u = palette_tick::isStale(t, face->date(), d) ? 1 : palette_tick::unitInterval(t, d);
        face->setInterval(u);
        interval = std::min(interval, u);
    }
    // The second pass needs the final interval, because the size question is put for the moment of
    // the next tick.
    const Date next = d.addingSeconds(interval);
    for (size_t tag = 0; tag < faces.size(); ++tag) {
        ClockView* face = faces[tag];
        if (!face)
            continue;
        const qsizetype i = face->index();
        const palette_tick::ClockTraits& t = traitsByTag[tag];
        bool check = false;
        // Faces that are not due then, or have no date yet, need no measuring. An analog face
        // matters just for its date or weekday text.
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
    // Read before startTick below can replace it.
    const double firing = m_tickInterval;
    m_paletteDate = now();
    // A tick re-sizes faces but never makes or removes one.
    const std::vector<ClockView*> faces = facesByTag();
    withPrimaryDisplay([this, firing, &faces] {
        const qsizetype n = clocks().numClocks();
        const bool vert = vertical();
        std::vector<ClockView*> visited;
        // Due faces are those whose interval, as set after the last tick, matches the interval
        // that has just run out.
        for (ClockView* face : faces)
            if (face && face->index() < n && palette_tick::sameWholeSeconds(face->interval(), firing)) {
                face->setDate(m_paletteDate);
                visited.push_back(face);
            }
        if (visited.empty())
            return;
        // Measured at most once a tick, and not at all unless a face in a vertical palette needs
        // its size checked.
        std::optional<QSizeF> m;
        auto maxSize = [&] {
            if (!m)
                m = maximumSize(intPref(key::FirstDisplayedClock), intPref(key::LastDisplayedClock));
            return *m;
        };
        // The faces must already have their new sizes and places, since their origins are read
        // from them. These are turned into distances from the bottom, as applyFrame expects: with
        // height 100, a face 30 high at y 20 has origin 50.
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
        // Faces that were not due move and widen with the others, so that every face sits
        // where a full layout would put it.
        if (vert) {
            // -1 stands for no measured face, and the width then stays as it is.
            double widest = -1;
            for (ClockView* face : visited)
                if (face->checkSize())
                    widest = std::max(widest,
                                      face->requiredSizeWithFixedSize(QSizeF(maxSize().width(), -1), m_clockMinSize).width());
            const double w0 = visited.front()->width();
            // Compared in whole pixels, so fractions cause no resize. A widest face of 120.4
            // against 118 widens the faces and the window by 2.
            if (widest > -1 && std::lround(widest) != std::lround(w0)) {
                for (ClockView* face : faces)
                    if (face)
                        face->resize(int(std::lround(widest)), face->height());
                resizeWindow(std::lround(widest) - w0);
            }
        } else {
            // `shift` sums the width changes to the left of a face. With changes of 3, 0 and -1,
            // the second and third faces move by 3 and the window grows by 2.
            int shift = 0;
            bool changed = false;
            for (ClockView* face : faces) {
                if (!face)
                    continue;
                int delta = 0;
                if (face->checkSize() && std::find(visited.begin(), visited.end(), face) != visited.end())
                    delta = int(std::lround(face->requiredSizeWithFixedSize(QSizeF(-1, -1), m_clockMinSize).width())) -
                            face->width();
                changed = changed || delta != 0;
                if (shift != 0 || delta != 0)
                    face->setGeometry(face->x() + shift, face->y(), face->width() + delta, face->height());
                shift += delta;
            }
            // The changes cancelled out, so the window keeps its size and resizeWindow does not
            // run; the shadow still has to follow the faces.
            if (shift == 0 && changed)
                updateShadow();
            if (shift != 0)
                resizeWindow(shift);
        }
    });
    // This runs even when no face was due, so the intervals count from the new date. An unchanged
    // interval lets the running timer go on.
    const double interval = _setIntervalsAndCheckSize(faces);
    if (!palette_tick::sameWholeSeconds(interval, firing))
        startTick(interval, false);
}

// ---- Rotation ----

double ClocksPalette::_setIntervalAndCheckSizeForDelay(double delay) {
    ClockView* face = viewWithTag(0);
    // With no face or no valid clock, the wait is kept between one second and an hour.
    if (!face || m_clockIndex < 0 || m_clockIndex >= clocks().numClocks())
        return std::max(1.0, std::min(delay, kNoFaceInterval));
    const Date d = m_paletteDate;
    // The earlier of two events sets the tick: with 10 seconds left for this clock and 42 until
    // its text changes, the result is 10.
    const double x = std::min(delay, palette_tick::unitInterval(traits(m_clockIndex), d));
    const Date next = d.addingSeconds(x);
    bool check = false;
    // The visible clocks are asked together, not just the one on show, and one possible change is
    // enough for a check.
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
        // After a reorder the old index may stand for another clock, so the search starts anew
        // from the end of the list.
        m_clockIndex = clocks().nextVisibleClockForIndex(clocks().numClocks() - 1);
        m_clockStartDate = d;
        advanced = true;
    } else {
        const double e = m_clockStartDate ? d.secondsSince(*m_clockStartDate) : 0;
        // The small allowance accepts a timer that fires a little early. With a delay of 10,
        // 9.9995 seconds already count as over.
        if (e >= delay - 0.001) {
            if (f && f->isHighlighted()) {
                // A highlighted clock is not taken away; it gets another full delay.
                m_clockStartDate = d;
            } else {
                m_clockIndex = clocks().nextVisibleClockForIndex(m_clockIndex);
                m_clockStartDate = d;
                // With a single visible clock there is nothing to change to, and no transition is
                // played.
                advanced = clocks().visibleClocks() > 1;
            }
        } else if (e < 0) {
            // The system time was set back. Without a new start the clock would stay until the
            // time had caught up.
            m_clockStartDate = d;
        }
    }
    auto constrainNow = [this] {
        // The preferences are read if no caller has already asked for the palette to be kept on
        // screen.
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
        // The old image has to be taken before setDate below changes what the face shows.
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
    // With a delay of 30 and 12 seconds gone, 18 are left. A lone visible clock has no turn to end
    // and gets an hour.
    const double left = clocks().visibleClocks() == 1 ? 3600 : delay - d.secondsSince(m_clockStartDate.value_or(d));
    const double x = _setIntervalAndCheckSizeForDelay(left);
    // The timer is missing if this was called while the tick was stopped, and then it is started
    // whatever the interval.
    if (!m_paletteTimer || !palette_tick::sameWholeSeconds(x, firing))
        startTick(x, true);
}

void ClocksPalette::_playEffect() {
    ClockView* f = viewWithTag(0);
    // The fraction rises by 0.1 a step; a step that finds it at 0.9 or more, or finds no face,
    // ends the transition.
    if (f && f->fraction() < 0.9)
        f->setFraction(f->fraction() + 0.1);
    else
        _stopEffect();
}

void ClocksPalette::_stopEffect() {
    m_effectTimer.reset();
    // Clearing the images, the effect and the fraction undoes what the start of a transition set
    // on the face.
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
            // The first clock's turn begins now, so it gets its full delay.
            m_clockStartDate = m_paletteDate;
            m_clockIndex = clocks().firstVisibleClock();
            // Rotation needs one face, so the one with tag 0 stays and m_numViews follows.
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
            // Without a start date the elapsed time counts as 0, so no old turn carries over into
            // a later rotation.
            m_clockStartDate.reset();
            if (controlsShown())
                addResize(this, vertical());
            _updateWithNewMaxSizeByDisplayingClock(-1, true, false);
            startTick(_setIntervalsAndCheckSize(), false);
        }
    });
}

} // namespace hrl
