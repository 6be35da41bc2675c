#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace hrl {

// An alert panel or sheet: a bold title, an explanatory message and buttons. The first
// button is the default one; with several buttons the last also answers Escape and a
// closed window. Title and message are shown as plain text: they carry names people typed.
struct Alert {
    enum class Kind { Warning, Question };
    QString title;
    QString message;
    QStringList buttons;
    Kind kind = Kind::Warning; // a neutral question shows the question icon
};

// Where alerts, sheets and beeps go. The real one shows Qt message boxes; tests install
// one that records what was asked and answers as scripted.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Application-modal; the index of the button chosen.
    virtual int runModal(const Alert& alert) = 0;
    // Window-modal on `window`; `done` receives the index of the button chosen.
    virtual void beginSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) = 0;
    virtual void beep() = 0;
};

AlertPresenter& alertPresenter();
// Installs a presenter (not owned); nullptr restores the real one.
void setAlertPresenter(AlertPresenter* presenter);

} // namespace hrl
