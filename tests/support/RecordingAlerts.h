#pragma once

#include "platform/Alerts.h"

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
        int answer = 0;
        if (!sheetAnswers.empty()) {
            answer = sheetAnswers.front();
            sheetAnswers.pop_front();
        }
        if (done)
            done(answer);
    }
    void beep() override { ++beeps; }

    QList<Alert> alerts;
    QList<Alert> sheets;
    int beeps = 0;
    std::deque<int> answers;
    // The buttons chosen in sheets, in order (the first button when none is left).
    std::deque<int> sheetAnswers;
    // Runs while a modal alert is up (a quit arriving then, say).
    std::function<void()> duringModal;
};

} // namespace hrl::test
