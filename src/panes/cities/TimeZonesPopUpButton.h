#pragma once

#include <QComboBox>

namespace hrl {

// A pop-up of the time zones of the locations database that have one type (0 standard,
// 1 daylight) and one offset, from which a city takes a zone's abbreviation. Item 0 is the
// button's own and stays first; the zones are listed, sorted by title, when the pop-up is
// opened while it holds item 0 only, each with its stored "Abbreviation" as item data, and
// stay until the type or the offset changes or the list is reset.
class TimeZonesPopUpButton : public QComboBox {
    Q_OBJECT
public:
    // `type`: the button's tag in the sheet's layout.
    explicit TimeZonesPopUpButton(qint64 type, const QString& firstItem, QWidget* parent = nullptr);

    qint64 type() const { return m_type; }
    void setType(qint64 type);
    // Seconds east of UTC.
    qint64 gmtDelta() const { return m_gmtDelta; }
    void setGmtDelta(qint64 gmtDelta);
    // Selects item 0 and removes the others.
    void resetTimeZones();
    void fillTimeZones();

    void showPopup() override;

    // "UTC+0530": the sign and two digits each of hours and minutes; seconds are dropped.
    static QString offsetText(qint64 gmtDelta);

private:
    qint64 m_type;
    qint64 m_gmtDelta = 0;
};

} // namespace hrl
