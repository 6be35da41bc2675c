#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace hrl {

// A top-level window of the updater that says when it is being closed, by its close button
// or by the program.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(const QString& title);
    // Centres the window on the primary screen; then shows it in front.
    void center();
    void centerAndShow();
    // From now on a close from the title bar is a click of `button`, refused while the
    // button is disabled; windowWillClose is then not sent.
    void setCloseButton(QPushButton* button) { m_closeButton = button; }

Q_SIGNALS:
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QPushButton> m_closeButton;
};

} // namespace hrl
