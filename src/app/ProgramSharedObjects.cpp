/*
 * Builds the clock list, the two format lists and the label images and publishes them through
 * globals. The lists are owned here and their globals are plain pointers to them, while the label
 * images live in the global container itself. gPreferences has to be set before the lists are
 * made, since it is dereferenced for them. releaseAll withdraws the globals and destroys the
 * lists; the destructor calls it too, and finds nothing left after an explicit call.
 */
#include "ProgramSharedObjects.h"

#include "controls/text/TextLines.h"
#include "faces/LabelImage.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"

#include <QColor>

namespace hrl {

namespace {

// The size of the shared label images, in points.
constexpr double kLabelImageWidth = 20, kLabelImageHeight = 12;

} // namespace

ProgramSharedObjects::ProgramSharedObjects() = default;

ProgramSharedObjects::~ProgramSharedObjects() { releaseAll(); }

void ProgramSharedObjects::makeClocksList(const Array& clocks, bool locationsUpdated) {
    m_clocksList = std::make_unique<ClocksList>(clocks, locationsUpdated, *gPreferences);
    gClocksList = m_clocksList.get();
}

void ProgramSharedObjects::makeFormatLists(const Array& timeFormats, const Array& dateFormats) {
    m_timeFormats = std::make_unique<DateAndTimeFormats>(DateAndTimeFormats::initWithTimeFormats(timeFormats, *gPreferences));
    m_dateFormats = std::make_unique<DateAndTimeFormats>(DateAndTimeFormats::initWithDateFormats(dateFormats, *gPreferences));
    gTimeFormats = m_timeFormats.get();
    gDateFormats = m_dateFormats.get();
}

void ProgramSharedObjects::makeLabelImages(const QList<std::optional<RGBA>>& colors) {
    const Array factory = HRLDefaultLabels();
    gLabelImages.clear();
    for (qsizetype i = 0; i < colors.size(); ++i) {
        auto image = std::make_unique<LabelImage>(QSizeF(kLabelImageWidth, kLabelImageHeight));
        std::optional<RGBA> c = colors[i];
        // The factory label at the same index supplies the colour, so entry 1 without one takes
        // that of factory label 1. If that does not decode either, the image is still added with
        // no colour set, which keeps the image indices equal to those of `colors`.
        if (!c)
            c = decodeColor(factory.value(i).value(field::Color).data());
        if (c)
            image->renderWithColorWhenUsed(QColor::fromRgbF(float(c->r), float(c->g), float(c->b), float(c->a)));
        gLabelImages.push_back(std::move(image));
    }
}

void ProgramSharedObjects::setAdjustMaximumLineHeight(bool adjust) { gAdjustMaximumLineHeight = adjust; }

qint64 ProgramSharedObjects::visibleClocksInDock() const {
    return m_clocksList ? m_clocksList->visibleClocksInDock() : 0;
}

void ProgramSharedObjects::releaseAll() {
    gLabelImages.clear();
    // Each pointer is cleared before its object is destroyed, and only while it still names the
    // one owned here.
    if (gTimeFormats == m_timeFormats.get())
        gTimeFormats = nullptr;
    if (gDateFormats == m_dateFormats.get())
        gDateFormats = nullptr;
    if (gClocksList == m_clocksList.get())
        gClocksList = nullptr;
    m_timeFormats.reset();
    m_dateFormats.reset();
    m_clocksList.reset();
}

} // namespace hrl
