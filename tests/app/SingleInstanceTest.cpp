// One running program per user: a later start hands "reopen" over and ends.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hrl {
namespace {

void processEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(SingleInstance, ALaterStartHandsReopenToTheRunningOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    int reopened = 0;
    SingleInstance running(path);
    ASSERT_EQ(running.start([&] { ++reopened; }), SingleInstance::Start::First);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

    for (int i = 1; i <= 2; ++i) {
        SingleInstance later(path);
        EXPECT_EQ(later.start([] { FAIL() << "a later start never listens"; }), SingleInstance::Start::HandedOver);
        processEventsFor(200);
        EXPECT_EQ(reopened, i);
    }

    // Anything but the request is ignored.
    QLocalSocket stranger;
    stranger.connectToServer(path);
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("quit\n");
    stranger.waitForBytesWritten(1000);
    processEventsFor(200);
    EXPECT_EQ(reopened, 2);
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

    int reopened = 0;
    SingleInstance instance(path);
    EXPECT_EQ(instance.start([&] { ++reopened; }), SingleInstance::Start::First);
    SingleInstance later(path);
    EXPECT_EQ(later.start({}), SingleInstance::Start::HandedOver);
    processEventsFor(200);
    EXPECT_EQ(reopened, 1);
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

TEST(SingleInstance, SilentPeersAreDroppedAndCapped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("instance");
    int reopened = 0;
    SingleInstance running(path);
    running.setPeerLimits(1500, 3);
    ASSERT_EQ(running.start([&] { ++reopened; }), SingleInstance::Start::First);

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
    processEventsFor(2000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(silent[i]->state(), QLocalSocket::UnconnectedState) << "silent past the time limit";

    // The room they held serves a later start again.
    SingleInstance later(path);
    EXPECT_EQ(later.start({}), SingleInstance::Start::HandedOver);
    processEventsFor(200);
    EXPECT_EQ(reopened, 1);
}

} // namespace
} // namespace hrl
