#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace hrl {

// One running program per user: the first start listens on a socket that only its user can
// reach; a later start hands it "reopen" (the Dock click) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath`: where the socket lives, in a directory only the user can enter.
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/<bundle identifier>.instance, else a private folder in /tmp.
    static QString defaultSocketPath();

    enum class Start {
        First,      // this is the running program now; `onReopen` is called for later starts
        HandedOver, // a running program took the request: this one should end
        Alone,      // the socket cannot be made: runs without it
    };
    Start start(std::function<void()> onReopen);

private:
    bool handOverToRunningInstance();
    void accept();
    void read(QLocalSocket* socket);

    QString m_path;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_onReopen;
};

} // namespace hrl
