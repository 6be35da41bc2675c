#pragma once

#include "AppCollaborators.h"

#include <memory>

namespace hrl {

class ClocksList;
class DateAndTimeFormats;

// The program's own shared objects, held in their globals (gClocksList, gTimeFormats,
// gDateFormats, gLabelImages, gAdjustMaximumLineHeight) from opening until they are released.
class ProgramSharedObjects final : public SharedObjects {
public:
    ProgramSharedObjects();
    ~ProgramSharedObjects() override;

    void makeClocksList(const Array& clocks, bool locationsUpdated) override;
    void makeFormatLists(const Array& timeFormats, const Array& dateFormats) override;
    // A colour that does not decode takes the label's factory colour.
    void makeLabelImages(const QList<std::optional<RGBA>>& colors) override;
    void setAdjustMaximumLineHeight(bool adjust) override;
    qint64 visibleClocksInDock() const override;
    void releaseAll() override;

private:
    std::unique_ptr<ClocksList> m_clocksList;
    std::unique_ptr<DateAndTimeFormats> m_timeFormats, m_dateFormats;
};

} // namespace hrl
