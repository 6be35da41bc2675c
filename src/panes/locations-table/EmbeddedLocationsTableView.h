#pragma once

#include "panes/locations-table/LocationsTableView.h"

#include "controls/tables/FocusDrawerLink.h"

namespace hrl {

class VLFocusDrawer;

// A locations table whose focus ring a VLFocusDrawer draws around a larger area; the table
// then shows no focus of its own.
class EmbeddedLocationsTableView : public LocationsTableView {
    Q_OBJECT
public:
    explicit EmbeddedLocationsTableView(QWidget* parent = nullptr);
    ~EmbeddedLocationsTableView() override;

    VLFocusDrawer* focusDrawer() const { return m_focus.drawer(); }
    // Not owned; null gives the table its own focus again.
    void setFocusDrawer(VLFocusDrawer* drawer);

protected:
    void initStyleOption(QStyleOptionFrame* option) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    FocusDrawerLink m_focus;
};

} // namespace hrl
