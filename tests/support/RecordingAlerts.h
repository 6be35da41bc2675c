#pragma once

#include "platform/desktop/Alerts.h"

#include <QList>
#include <deque>

namespace hrl::test {

// Records the alerts, sheets and beeps asked for and answers alerts as scripted (the
// first button when nothing is scripted). Installed for its lifetime.
class RecordingAlerts final : public AlertPresenter {
public:
    RecordingAlerts() { setAlertPresenter(this); }
    ~RecordingAlerts() override { setAlertPresenter(nullptr); }

    int runModal(const Alert& alert) override {
        alerts << alert;
        if (duringModal)
            duringModal();
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void beginSheet(QWidget*, const Alert& alert, std::function<void(int)> done) override {
        sheets << alert;
        if (holdSheets) {
            openSheets.push_back(std::move(done));
            return;
        }
        int answer = 0;
        if (!sheetAnswers.empty()) {
            answer = sheetAnswers.front();
            sheetAnswers.pop_front();
        }
        if (done)
            done(answer);
    }
    void beep() override { ++beeps; }
    // Dismisses the oldest sheet still open with that button.
    void answerSheet(int answer = 0) {
        std::function<void(int)> done = std::move(openSheets.front());
        openSheets.pop_front();
        if (done)
            done(answer);
    }

    QList<Alert> alerts;
    QList<Alert> sheets;
    int beeps = 0;
    std::deque<int> answers;
    // The buttons chosen on sheets, in turn (the first button when none is left).
    std::deque<int> sheetAnswers;
    // While set, sheets stay open until answerSheet().
    bool holdSheets = false;
    std::deque<std::function<void(int)>> openSheets;
    // Runs while a modal alert is up (a quit arriving then, say).
    std::function<void()> duringModal;
};

} // namespace hrl::test
