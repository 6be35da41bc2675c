#pragma once

#include "controls/tables/FocusDrawerLink.h"
#include "controls/tables/VLTableView.h"

namespace hrl {

class VLFocusDrawer;

// A table inside a larger area whose focus ring a VLFocusDrawer draws; the table then
// shows no focus of its own.
class EmbeddedVLTableView : public VLTableView {
    Q_OBJECT
public:
    explicit EmbeddedVLTableView(QWidget* parent = nullptr);
    ~EmbeddedVLTableView() override;

    VLFocusDrawer* focusDrawer() const { return m_focus.drawer(); }
    // Not owned (the window's layout holds it); null gives the table its own focus again.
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
