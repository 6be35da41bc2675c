#pragma once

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

Q_SIGNALS:
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace hrl
