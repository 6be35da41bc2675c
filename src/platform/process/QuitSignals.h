#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace hrl {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main event loop (self-pipe), so that a
// signalled quit saves and releases in order, as the Quit command does.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> onQuit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    void readSignal();
    std::function<void()> m_onQuit;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace hrl
