/*
 * Builds the clock faces, sizes them and fits the window round them. rebuildDisplayedWindow lays
 * out the range of clocks stored in the preferences, while _updateWithNewMaxSizeByPlayingEffect
 * lays out the single face of a rotation. Both reuse views by tag, create what is lacking, remove
 * the surplus, let palette_layout place the faces and pass the result to applyFrame. Tags run from
 * 0 to m_numViews - 1, and viewWithTag depends on them to find a face.
 */
#include "ClocksPalette.h"

#include "PaletteLayout.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"
#include "VLWidget.h"

#include "faces/AnalogClockView.h"
#include "faces/DigitalClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/plist/Color.h"

#include <algorithm>
#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

namespace {

QSizeF qsize(Size s) { return {s.width, s.height}; }
Size designSize(QSize s) { return {double(s.width()), double(s.height())}; }

} // namespace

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

// The close box sets the least size of a face. In rotation or without a close box the result is
// Qt's invalid size, (-1, -1).
QSizeF ClocksPalette::_clockMinSize() const {
    if (rotating() || !closeBox())
        return {-1, -1};
    return qsize(closeBox()->requiredSize());
}

void ClocksPalette::setUpFace(ClockView& face, qsizetype index, bool labelStyle) const {
    // A clock without its own colour passes nullopt, which clears the colour a reused face had
    // from its previous clock.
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

// Clamps the range to the list and skips hidden clocks: 1 to 4 with clock 2 hidden gives 1, 3, 4.
// An empty list or a reversed range gives an empty result.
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
            // deleteLater leaves the view among the children for a while, so it is hidden and its
            // tag set to -1 to keep tag lookups from finding it. A face lifted for a drag has -1
            // too and is passed over.
            v->hide();
            v->setTag(-1);
            v->deleteLater();
        }
}
void ClocksPalette::updateScrollers() {
    // Scrolling makes sense only when some visible clocks do not fit, for example 3 displayed of 5
    // visible.
    if (controlsShown() && !rotating() && clocks().displayedClocks() < clocks().visibleClocks())
        addScrollers([this] { scrollClocksUp(); }, [this] { scrollClocksDown(); }, vertical());
    else if (hasScrollers())
        removeScrollers();
}

void ClocksPalette::_updateWithNewMaxSizeByDisplayingClock(qint64 clock, bool constrain, bool updateShadow) {
    rebuildDisplayedWindow(clock, constrain, constrain, updateShadow);
}

void ClocksPalette::rebuildDisplayedWindow(qint64 clock, bool trim, bool constrainFrame, bool updateShadow) {
    qsizetype first = intPref(key::FirstDisplayedClock), last = intPref(key::LastDisplayedClock);
    const bool vert = vertical();
    QSizeF m = maximumSize(first, last);
    // -1 leaves a dimension free: faces in a column share the greatest width and keep their own
    // heights, those in a row the reverse.
    auto fixedFor = [vert](QSizeF max) { return vert ? QSizeF(max.width(), -1) : QSizeF(-1, max.height()); };
    ClockView* face0 = viewWithTag(0);
    // Taken from a face on screen when there is one, so that a rebuild during a fade gives new
    // faces the opacity of the others.
    const double opacity = face0 ? face0->opacity() : gPreferences->doubleForKey(key::PaletteOpacity);

    std::vector<qsizetype> shown = displayedVisibleClocks(first, last);
    if (trim && !shown.empty()) {
        std::unique_ptr<ClockView> temporary;
        const ClockView* measure = face0;
        if (!measure) {
            temporary.reset(_allocClockView(std::nullopt, 0, 0, m, opacity));
            // The view was created as a child of the content view; without a parent it belongs to
            // the unique_ptr alone and is deleted once.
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
        // What does not fit is dropped from the stored range too: 0 to 4 cut to 1 to 3 saves 1 and
        // 3. The maximum is then measured again, since a dropped clock may have been the largest.
        if (kept && (kept->first != first || kept->second != last)) {
            first = kept->first;
            last = kept->second;
            gPreferences->setInteger(key::FirstDisplayedClock, first);
            gPreferences->setInteger(key::LastDisplayedClock, last);
            m = maximumSize(first, last);
            shown = displayedVisibleClocks(first, last);
        }
    }

    // Tag 0 gets the last clock of a column; the drag code relies on this when it reads the range
    // back from the faces.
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
    if (constrainFrame)
        frame = constrained(frame);
    updateScrollers();
    applyFrame(frame, layout.origins);
    if (updateShadow && layout.window == saved.size)
        this->updateShadow();
}

void ClocksPalette::_updateWithNewMaxSizeByPlayingEffect(bool playEffect, bool constrain) {
    // Measured over the span of visible clocks, not the displayed range, so the window need not
    // change size as clocks take turns.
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
    // No face and no current clock (-1) leaves the palette with zero views and an empty layout
    // size.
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
        // The cast is needed because _allocClockView is not const. The view serves for measuring
        // and goes when the unique_ptr leaves scope.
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

} // namespace hrl
