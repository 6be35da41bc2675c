// One running program per user: a later start hands "reopen" over and ends.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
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

} // namespace
} // namespace hrl
