#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace hrl {

// One running program per user: the first start listens on a socket that only its user can
// reach; a later start hands it "reopen" (the Dock click) and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath`: where the socket lives, in a directory only the user can enter.
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR/<bundle identifier>.instance when that folder is ours and private,
    // else the same in /tmp/horalith-<uid>; empty (and the reason logged) when that folder
    // is not one only we can enter.
    static QString defaultSocketPath();
    // Makes `dir` with mode 0700 when it is missing; false with the reason when it is not a
    // real directory (a symbolic link is not) owned by us with mode 0700.
    static bool usePrivateDirectory(const QString& dir, QString* whyNot);

    // A peer that has not sent its request within `timeoutMs` is dropped, and so is any peer
    // beyond `maxPeers` at once.
    void setPeerLimits(int timeoutMs, int maxPeers);

    enum class Start {
        First,      // this is the running program now; `onReopen` is called for later starts
        HandedOver, // a running program took the request: this one should end
        Alone,      // no safe place or the socket cannot be made: runs without it
        NotTaken,   // a program of ours listens but did not take the request: this one ends too
    };
    Start start(std::function<void()> onReopen);

private:
    // How this start ends when a program of ours listens; none when nobody does.
    std::optional<Start> handOverToRunningInstance();
    // The socket bound and listening at m_path; errno is set when it is not.
    bool listen();
    void accept();

    QString m_path;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onReopen;
    int m_peerTimeoutMs;
    int m_maxPeers;
    int m_peers = 0;
};

} // namespace hrl
