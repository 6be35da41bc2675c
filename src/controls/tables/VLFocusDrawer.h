#pragma once

#include <QWidget>

namespace hrl {

// Draws the keyboard focus ring of an embedded table around its own bounds, so that the
// ring frames a larger area than the table; the table tells it when it gains or loses the
// focus. It never takes the focus itself. The ring shows while the table has the focus and
// its window is active.
class VLFocusDrawer : public QWidget {
    Q_OBJECT
public:
    explicit VLFocusDrawer(QWidget* parent = nullptr);
    ~VLFocusDrawer() override;

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool iAmFirstResponder() const { return m_iAmFirstResponder; }
    bool showsFocusRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_iAmFirstResponder = false;
};

} // namespace hrl
