// One app per profile, over a real local socket.
#include "shell/window/single_instance.h"

#include "support/coro.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QUuid>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A random part keeps parallel runs apart and away from a running app. Twelve hex digits keep the
// name short, which matters because a Unix socket path has a small fixed limit.
QString uniqueName()
{
    return QStringLiteral("tonvale-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The losing claim() also sends the request to raise. It arrives through the first instance's
// event loop, so the test has to spin until the signal comes.
TEST(SingleInstance, ASecondLaunchAsksTheFirstToRaiseItsWindowAndEnds)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.isPrimary());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(name);
    EXPECT_FALSE(second.claim()) << "the second launch must end";
    EXPECT_FALSE(second.isPrimary());
    EXPECT_TRUE(spinUntil([&] { return raised.count() == 1; }));
}

TEST(SingleInstance, OtherTextsOnTheSocketRaiseNothing)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write("quit\n");
    socket.waitForBytesWritten(1000);
    // The condition is never true, so the loop runs for the full 300 ms and gives an unwanted
    // signal time to arrive.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(raised.count(), 0);
}

// Qt places a local server with a plain name in the temporary folder, so the stale file must lie
// there to be in the way.
TEST(SingleInstance, ASocketLeftByACrashedRunIsTakenOver)
{
    const QString name = uniqueName();
    // A bound socket file that nobody listens on any more.
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed first, because the copy below brings no terminating null of its own.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = path.toLocal8Bit();
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance instance(name);
    EXPECT_TRUE(instance.claim());
    EXPECT_TRUE(instance.isPrimary());
    // Being primary is not enough: the instance must really listen again, which a later launch
    // proves.
    QSignalSpy raised(&instance, &SingleInstance::raiseRequested);
    SingleInstance later(name);
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(spinUntil([&] { return raised.count() == 1; }));
}

TEST(SingleInstance, TheNameDependsOnTheProfileFolders)
{
    const QString name = SingleInstance::defaultName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("tonvale-") + QString::number(::getuid()) + '-'));
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray("/tmp/another-profile"));
    EXPECT_NE(SingleInstance::defaultName(), name);
    // Restored for the tests that follow. If the variable was unset it is now empty, which the XDG
    // rules treat the same.
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_EQ(SingleInstance::defaultName(), name);
}

} // namespace
