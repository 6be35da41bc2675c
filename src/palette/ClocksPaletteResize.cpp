/*
 * Adds and drops clock faces while the user drags the palette's grip. prepareForResizePalette
 * stops the tick and sets the size limits, resizePalette then compares the window with
 * m_paletteSize after a size change, and concludeResizePalette lays everything out again and
 * restarts the tick. Along the main axis faces come and go as room allows; across it the window
 * and its faces are fitted to the clocks on show. The face tags, m_numViews and the stored first
 * and last displayed clocks have to change together, since the loops read them back at once.
 */
#include "ClocksPalette.h"

#include "PaletteLayout.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"

#include "faces/ClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/time/TimeSource.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace hrl {

using palette_prefs::intPref;

namespace {

constexpr double kGap = palette_layout::kGap;
constexpr double kSide = palette_layout::kSideMargin;

Size designSize(QSize s) {
    return {double(s.width()), double(s.height())};
}
int rounded(double v) {
    return int(std::lround(v));
}

} // namespace

// ---- Live resize by the grip ----

double ClocksPalette::faceY(const ClockView& face) const {
    // Distance from the window's bottom edge to the face's bottom edge. In a window 150 high, a
    // face 40 high at y 100 gives 10.
    return height() - face.y() - face.height();
}

// The inverse of faceY. It uses the current window height, so the window must have its new size
// first.
void ClocksPalette::placeFace(ClockView& face, Point origin) {
    face.move(rounded(origin.x), rounded(height() - origin.y - face.height()));
}

// The caller frees the tag beforehand, then places the face and raises m_numViews. The side of
// `fixed` that is -1 is left open for the face to work out.
ClockView* ClocksPalette::addResizedFace(qsizetype index, qint64 tag, QSizeF fixed,
                                         double opacity) {
    ClockView* face = _allocClockView(m_paletteDate, index, tag, fixed, opacity);
    setUpFace(*face, index, true);
    face->resize(face->requiredSizeWithFixedSize(fixed, m_clockMinSize).toSize());
    face->show();
    return face;
}

void ClocksPalette::prepareForResizePalette() {
    // With the tick stopped, m_paletteDate stands still during the drag, and added faces are
    // measured and shown for the same moment as the old ones.
    stopTick();
    suspendWidgetTracking();
    if (fades())
        _removeTrackingRect();
    _setMinMaxSize();
    // The first resizePalette call is measured against this size.
    m_paletteSize = designSize(size());
    m_paletteDisplayID = windowScreenName();
}

void ClocksPalette::_setMinMaxSize() {
    const QSize now = size();
    // Equal minimum and maximum sizes leave the grip nothing to change when there is one clock to
    // show or no face to measure with.
    if (rotating() || clocks().visibleClocks() == 1 || m_numViews < 1) {
        setMinimumSize(now);
        setMaximumSize(now);
        return;
    }
    // Tags run upward from the bottom in a vertical palette and from left to right in a horizontal
    // one, so the first displayed clock has the highest tag or tag 0.
    const bool vert = vertical();
    // The first displayed clock's face measures them all.
    const ClockView* first = viewWithTag(vert ? m_numViews - 1 : 0);
    auto extent = [vert](QSizeF s) { return vert ? s.height() : s.width(); };
    std::vector<double> all;
    for (qsizetype i : displayedVisibleClocks(0, clocks().numClocks() - 1))
        all.push_back(
            extent(first->requiredSizeForDate(m_paletteDate, i, QSizeF(-1, -1), m_clockMinSize)));
    // The lower limit holds one face at its present size, the upper one the whole list of visible
    // clocks.
    const double one[] = {extent(first->size())};
    const int least = rounded(palette_layout::mainAxisExtent(one, controlsShown()));
    const int most = rounded(palette_layout::mainAxisExtent(all, controlsShown()));
    if (vert) {
        setMinimumSize(now.width(), least);
        setMaximumSize(now.width(), most);
    } else {
        setMinimumSize(least, now.height());
        setMaximumSize(most, now.height());
    }
}

void ClocksPalette::_adjustPaletteWidth(double d) {
    if (d == 0)
        return;
    // setFrame lifts the size limits, so the height limits are kept here and put back below, while
    // the width is pinned to its new value.
    const int minH = minimumHeight(), maxH = maximumHeight();
    Rect frame = windowFrame(*this);
    // The right edge stays.
    frame.origin.x -= d;
    // A palette 200 wide at x 500 that grows by 12 moves to x 488 and is 212 wide, with its right
    // edge still at 700.
    frame.size.width += d;
    for (ClockView* face : facesByTag())
        if (face)
            face->resize(rounded(face->width() + d), face->height());
    setFrame(frame);
    setMinimumSize(width(), minH);
    setMaximumSize(width(), maxH);
}

void ClocksPalette::_adjustPaletteHeight(double d) {
    if (d == 0)
        return;
    const int minW = minimumWidth(), maxW = maximumWidth();
    // The bottom edge stays, and the faces keep their places above it.
    Rect frame = windowFrame(*this);
    frame.size.height += d;
    // Places are read against the old height and applied after setFrame against the new one. A
    // face 40 high at y 10 in a window 60 high has its bottom at 10; when both grow by 10 it still
    // does.
    std::vector<std::pair<ClockView*, Point>> places;
    for (ClockView* face : facesByTag())
        if (face) {
            places.push_back({face, Point{double(face->x()), faceY(*face)}});
            face->resize(face->width(), rounded(face->height() + d));
        }
    setFrame(frame);
    for (auto& [face, origin] : places)
        placeFace(*face, origin);
    setMinimumSize(minW, height());
    setMaximumSize(maxW, height());
}

void ClocksPalette::resizePalette() {
    const Size before = m_paletteSize;
    if (vertical())
        resizeVertically(before);
    else
        resizeHorizontally(before);
    // Taken after the faces were fitted, so the next call sees just the user's further change.
    m_paletteSize = designSize(size());
}

// Call this after m_numViews has been raised. Once the last hidden clock is on show there is
// nothing left to scroll to.
void ClocksPalette::shownAllChanged() {
    if (m_numViews == clocks().visibleClocks()) {
        removeScrollers();
        updateShadow();
    }
}

// Removes the face of the last displayed clock. The caller must then store the new last clock.
void ClocksPalette::dropEndFace() {
    // Tested before the count drops: if the full set was on show, this removal is the one that
    // makes scrolling necessary.
    if (m_numViews == clocks().visibleClocks())
        addScrollers([this] { scrollClocksUp(); }, [this] { scrollClocksDown(); }, vertical());
    ClockView* end = viewWithTag(vertical() ? 0 : m_numViews - 1);
    end->hide();
    // deleteLater leaves the face among the window's children for a while; tag -1 keeps it out of
    // lookups by tag.
    end->setTag(-1);
    end->deleteLater();
    // Tag 0 has just become free, so the others step down in rising order and no two faces share a
    // tag.
    if (vertical())
        for (qint64 tag = 1; tag < m_numViews; ++tag)
            viewWithTag(tag)->setTag(tag - 1);
    --m_numViews;
}

void ClocksPalette::resizeVertically(Size before) {
    const double endM = palette_layout::endMargin(controlsShown());
    auto first = [] { return qsizetype(intPref(key::FirstDisplayedClock)); };
    auto last = [] { return qsizetype(intPref(key::LastDisplayedClock)); };
    auto fixedWidth = [this](qsizetype f, qsizetype l) {
        return QSizeF(maximumSize(f, l).width(), -1);
    };
    // With an end margin of 8, a last face whose bottom is 10 above the window's edge stays; when
    // the drag takes 5 more, it goes.
    if (height() < before.height) {
        // The bottom edge passed into the last clock: it goes (while more than one is left).
        for (ClockView* v = viewWithTag(0); v && m_numViews > 1 && faceY(*v) < endM;
             v = viewWithTag(0)) {
            dropEndFace();
            v = viewWithTag(0);
            // Stored before the width is fitted, because last() reads this preference. The dropped
            // clock may have been the widest, so the palette can narrow here.
            gPreferences->setInteger(key::LastDisplayedClock, v->index());
            _adjustPaletteWidth(
                v->requiredSizeWithFixedSize(fixedWidth(first(), last()), m_clockMinSize).width() -
                v->width());
        }
        return;
    }
    if (height() == before.height || m_numViews < 1)
        return;
    // Room below: the following clocks first.
    for (ClockView* v = viewWithTag(0); v->index() < clocks().lastVisibleClock();) {
        const qsizetype j = clocks().nextVisibleClockForIndex(v->index());
        // The range includes the candidate clock, although the preference does not name it until
        // the clock is really added.
        const QSizeF fixed = fixedWidth(first(), j);
        const QSizeF s = v->requiredSizeForDate(m_paletteDate, j, fixed, m_clockMinSize);
        // With 70 free below the face, an end margin of 10 and a gap of 5, a clock 50 high fits,
        // as 60 is not less than 55.
        if (faceY(*v) - endM < s.height() + kGap)
            break;
        // The old faces are widened before the new one exists, so it is not widened a second time;
        // it is created for the new width.
        _adjustPaletteWidth(s.width() - v->width());
        // Counting down keeps tags unique while they move up by one and free tag 0 for the new
        // bottom face.
        for (qint64 tag = m_numViews - 1; tag >= 0; --tag)
            viewWithTag(tag)->setTag(tag + 1);
        const double y = faceY(*v) - kGap - s.height();
        ClockView* face = addResizedFace(j, 0, fixed, v->opacity());
        placeFace(*face, {kSide, y});
        ++m_numViews;
        gPreferences->setInteger(key::LastDisplayedClock, j);
        shownAllChanged();
        v = face;
    }
    // Then the preceding ones on top, the faces moving down.
    for (ClockView* u = viewWithTag(m_numViews - 1); u->index() > clocks().firstVisibleClock();) {
        const qsizetype j = clocks().previousVisibleClockForIndex(u->index());
        const QSizeF fixed = fixedWidth(j, last());
        const QSizeF s = u->requiredSizeForDate(m_paletteDate, j, fixed, m_clockMinSize);
        // The room is measured below the bottom face although the clock goes on top, because the
        // whole stack slides down to make space.
        if (faceY(*viewWithTag(0)) - endM < s.height() + kGap)
            break;
        _adjustPaletteWidth(s.width() - u->width());
        for (ClockView* face : facesByTag())
            placeFace(*face, {kSide, faceY(*face) - s.height() - kGap});
        // The new top face takes the next free tag, so the others keep theirs. `u` has already
        // moved down, which leaves the space above it.
        ClockView* face = addResizedFace(j, m_numViews, fixed, u->opacity());
        placeFace(*face, {kSide, faceY(*u) + u->height() + kGap});
        ++m_numViews;
        gPreferences->setInteger(key::FirstDisplayedClock, j);
        shownAllChanged();
        u = face;
    }
}

void ClocksPalette::resizeHorizontally(Size before) {
    const double endM = palette_layout::endMargin(controlsShown());
    // Read once: _adjustPaletteHeight leaves the width alone, so this value holds for the whole
    // call.
    const double w = width();
    auto first = [] { return qsizetype(intPref(key::FirstDisplayedClock)); };
    auto last = [] { return qsizetype(intPref(key::LastDisplayedClock)); };
    auto fixedHeight = [this](qsizetype f, qsizetype l) {
        return QSizeF(-1, maximumSize(f, l).height());
    };
    auto endOf = [](const ClockView& v) { return double(v.x() + v.width()); };
    if (w < before.width) {
        // The last displayed clock is at the right end, so it goes once its right edge passes into
        // the end margin.
        for (ClockView* v = viewWithTag(m_numViews - 1);
             v && m_numViews > 1 && endOf(*v) > w - endM; v = viewWithTag(m_numViews - 1)) {
            dropEndFace();
            v = viewWithTag(m_numViews - 1);
            gPreferences->setInteger(key::LastDisplayedClock, v->index());
            _adjustPaletteHeight(
                v->requiredSizeWithFixedSize(fixedHeight(first(), last()), m_clockMinSize)
                    .height() -
                v->height());
        }
        return;
    }
    if (w == before.width || m_numViews < 1)
        return;
    for (ClockView* v = viewWithTag(m_numViews - 1); v->index() < clocks().lastVisibleClock();) {
        const qsizetype j = clocks().nextVisibleClockForIndex(v->index());
        const QSizeF fixed = fixedHeight(first(), j);
        const QSizeF s = v->requiredSizeForDate(m_paletteDate, j, fixed, m_clockMinSize);
        // A window 300 wide with an end margin of 10 and a last face ending at 200 has 90 left for
        // the gap and the next face.
        if (w - endM - endOf(*v) < s.width() + kGap)
            break;
        _adjustPaletteHeight(s.height() - v->height());
        ClockView* face = addResizedFace(j, m_numViews, fixed, v->opacity());
        placeFace(*face, {endOf(*v) + kGap, kSide});
        ++m_numViews;
        gPreferences->setInteger(key::LastDisplayedClock, j);
        shownAllChanged();
        v = face;
    }
    for (ClockView* u = viewWithTag(0); u->index() > clocks().firstVisibleClock();) {
        const qsizetype j = clocks().previousVisibleClockForIndex(u->index());
        const QSizeF fixed = fixedHeight(j, last());
        const QSizeF s = u->requiredSizeForDate(m_paletteDate, j, fixed, m_clockMinSize);
        // As in the vertical case, the free room is at the far end, and the faces slide right into
        // it.
        if (w - endM - endOf(*viewWithTag(m_numViews - 1)) < s.width() + kGap)
            break;
        _adjustPaletteHeight(s.height() - u->height());
        // From the highest tag down, so that no tag is held twice and tag 0 is free for the
        // preceding clock.
        for (qint64 tag = m_numViews - 1; tag >= 0; --tag) {
            ClockView* face = viewWithTag(tag);
            face->move(rounded(face->x() + s.width() + kGap), face->y());
            face->setTag(tag + 1);
        }
        ClockView* face = addResizedFace(j, 0, fixed, u->opacity());
        placeFace(*face, {palette_layout::startMargin(controlsShown()), kSide});
        ++m_numViews;
        gPreferences->setInteger(key::FirstDisplayedClock, j);
        shownAllChanged();
        u = face;
    }
}

void ClocksPalette::concludeResizePalette() {
    const qint64 anchor = intPref(key::PaletteAnchor);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The date stood still during the drag; the layout and the restarted tick need the present
    // one.
    m_paletteDate = now();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen wins if the preference asks for it. An anchored palette otherwise goes to
    // the screen on which the drag began, and a free one names no screen.
    if (alwaysShowOnPrimaryScreen() && primary)
        setDisplayID(primary->name());
    else if (anchor != 0)
        setDisplayID(m_paletteDisplayID);
    // The layout afresh from the displayed window the drag left.
    _updateWithNewMaxSizeByDisplayingClock(-1, anchor != 0 || alwaysShowOnPrimaryScreen(),
                                           m_numViews == 1);
    // The chosen screen holds for this one layout.
    setDisplayID(QString());
    startTick(_setIntervalsAndCheckSize(), false);
    if (fades())
        _addTrackingRect();
    resumeWidgetTracking();
}

} // namespace hrl
