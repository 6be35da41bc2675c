// One running program per user: a later start hands "reopen" over and ends.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hrl {
namespace {

void processEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The running program on a thread of its own, as in another process: a later start waits for
// its answer, which a server on the test's own thread could not give.
class Running {
public:
    explicit Running(const QString& path, int peerTimeoutMs = 3000, int maxPeers = 16) {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_instance = new SingleInstance(path);
                m_instance->setPeerLimits(peerTimeoutMs, maxPeers);
                m_start = m_instance->start([this] { ++reopened; });
            },
            Qt::BlockingQueuedConnection);
    }
    ~Running() {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    SingleInstance::Start started() const { return m_start; }
    std::atomic<int> reopened = 0;

private:
    QThread m_thread;
    QObject m_context;
    SingleInstance* m_instance = nullptr;
    SingleInstance::Start m_start = SingleInstance::Start::Alone;
};

TEST(SingleInstance, ALaterStartHandsReopenToTheRunningOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    Running running(path);
    ASSERT_EQ(running.started(), SingleInstance::Start::First);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

    for (int i = 1; i <= 2; ++i) {
        SingleInstance later(path);
        EXPECT_EQ(later.start([] { FAIL() << "a later start never listens"; }), SingleInstance::Start::HandedOver);
        processEventsFor(200);
        EXPECT_EQ(running.reopened, i);
    }

    // Anything but the request is ignored.
    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("quit\n");
    stranger.waitForBytesWritten(1000);
    processEventsFor(200);
    EXPECT_EQ(running.reopened, 2);
}

TEST(SingleInstance, ASocketLeftByAProgramThatDiedIsTakenOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    // Bound and never closed properly: the file stays, nobody listens.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    Running instance(path);
    EXPECT_EQ(instance.started(), SingleInstance::Start::First);
    SingleInstance later(path);
    EXPECT_EQ(later.start({}), SingleInstance::Start::HandedOver);
    processEventsFor(200);
    EXPECT_EQ(instance.reopened, 1);
}

// Without XDG_RUNTIME_DIR the socket's folder is in the temporary directory, where anyone may
// have made it first.
TEST(SingleInstance, TheFolderInTmpMustBeOursAndPrivate) {
    QTemporaryDir tmp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString dir = tmp.filePath(QStringLiteral("horalith-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(dir);
    QString why;

    // Missing: made private, and used.
    EXPECT_EQ(SingleInstance::defaultSocketPath(), dir + "/" HRL_BUNDLE_ID ".instance");
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Readable by others.
    ASSERT_EQ(::chmod(path.constData(), 0755), 0);
    EXPECT_FALSE(SingleInstance::usePrivateDirectory(dir, &why));
    EXPECT_TRUE(why.contains("0755")) << why.toStdString();
    ASSERT_EQ(::rmdir(path.constData()), 0);

    // A symbolic link to a private folder of ours, and a plain file.
    QTemporaryDir elsewhere;
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), path.constData()), 0);
    EXPECT_FALSE(SingleInstance::usePrivateDirectory(dir, &why));
    EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());
    ASSERT_EQ(::unlink(path.constData()), 0);
    QFile file(dir);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(SingleInstance::usePrivateDirectory(dir, &why));
    ASSERT_TRUE(file.remove());

    // Made by another user, with the right mode.
    if (::getuid() == 0) {
        ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::usePrivateDirectory(dir, &why));
        EXPECT_TRUE(why.contains("65534")) << why.toStdString();
        EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());
        SingleInstance alone(SingleInstance::defaultSocketPath());
        EXPECT_EQ(alone.start({}), SingleInstance::Start::Alone);
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTmp);
}

TEST(SingleInstance, SilentPeersAreDroppedAndCappedAndAStartTheyCrowdOutKnowsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    Running running(path, 1500, 3);
    ASSERT_EQ(running.started(), SingleInstance::Start::First);

    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(path);
        ASSERT_TRUE(silent.back()->waitForConnected(1000));
    }
    processEventsFor(300);
    EXPECT_EQ(silent[3]->state(), QLocalSocket::UnconnectedState) << "one peer beyond the cap";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(silent[i]->state(), QLocalSocket::ConnectedState);
    // Its request was dropped: it must not end as if it had been taken, nor take the socket.
    {
        SingleInstance crowdedOut(path);
        EXPECT_EQ(crowdedOut.start([] { FAIL() << "the running program still listens"; }),
                  SingleInstance::Start::NotTaken);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    processEventsFor(2000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(silent[i]->state(), QLocalSocket::UnconnectedState) << "silent past the time limit";

    // The room they held serves a later start again.
    SingleInstance later(path);
    EXPECT_EQ(later.start({}), SingleInstance::Start::HandedOver);
    processEventsFor(200);
    EXPECT_EQ(running.reopened, 1);
}

// A folder in XDG_RUNTIME_DIR that others can enter is not used, and a listener of another
// user at our socket's path is not handed anything.
TEST(SingleInstance, TheRuntimeFolderMustBePrivateAndThePeerOurs) {
    QTemporaryDir tmp, runtime;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    EXPECT_EQ(SingleInstance::defaultSocketPath(), runtime.path() + "/" HRL_BUNDLE_ID ".instance");
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    EXPECT_EQ(SingleInstance::defaultSocketPath(),
              tmp.filePath(QStringLiteral("horalith-%1/" HRL_BUNDLE_ID ".instance").arg(::getuid())));
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTmp);

    if (::getuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to be made";
    const QString path = runtime.filePath("instance");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Another user's program listening where ours would.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        // Answers every request as taken.
        for (int peer; (peer = ::accept(fd, nullptr, nullptr)) >= 0; ::close(peer))
            if (::write(peer, "taken\n", 6) != 6)
                break;
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other user's listener did not start";
    ::close(ready[0]);
    SingleInstance ours(path);
    EXPECT_EQ(ours.start({}), SingleInstance::Start::First);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace
} // namespace hrl
