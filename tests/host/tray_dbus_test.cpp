// The tray icon as desktops see it: a StatusNotifierItem on a private session bus, found through
// a stand-in StatusNotifierWatcher, with its menu exported over com.canonical.dbusmenu. Qt makes
// such an item only on the xcb platform, so this runs under Xvfb (see tests/CMakeLists.txt).
#include "tray_dbus_test.h"
#include "core/util/current_instance.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/status_bar_control_view.h"
#include "host/desktop/status_bar_lyrics_controller.h"
#include "pages/settings/lyric_settings_controller.h"
#include "shell/mac_status_bar_channels.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/private_session_bus.h"
#include "support/temp_dir.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMutex>
#include <QQuickWindow>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The watcher has a thread and an event loop of its own, so it can answer calls while the test's
// thread is busy or blocked.
class WatcherThread : public QThread
{
public:
    explicit WatcherThread(QString address)
        : m_address(std::move(address))
    {
    }
    // Can be called from the test's thread at any time: before the adaptor is published and after
    // the loop has ended the list is empty.
    QStringList items() const
    {
        QMutexLocker lock(&m_lock);
        return m_adaptor ? m_adaptor->items() : QStringList();
    }
    // True only once the object and the service name have been registered, because run() publishes
    // the adaptor after both steps.
    bool ready() const
    {
        QMutexLocker lock(&m_lock);
        return m_adaptor != nullptr;
    }

protected:
    void run() override
    {
        {
            // The inner block makes the connection object, root and adaptor go out of scope before
            // disconnectFromBus() closes the named connection.
            QDBusConnection bus
                = QDBusConnection::connectToBus(m_address, QStringLiteral("watcher"));
            QObject root;
            // Owned by root, which deletes it at the end of the block.
            auto *adaptor = new WatcherAdaptor(&root);
            bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &root);
            bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            {
                // The lock is held just for the assignment. Held through exec(), it would block
                // items() and ready() for the thread's whole life.
                QMutexLocker lock(&m_lock);
                m_adaptor = adaptor;
            }
            exec();
            // The pointer is cleared under the lock before root is destroyed, so the test's thread
            // can never read a deleted adaptor.
            QMutexLocker lock(&m_lock);
            m_adaptor = nullptr;
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
    }

private:
    QString m_address;
    // Guards m_adaptor between the two threads; mutable because the const readers lock it too.
    mutable QMutex m_lock;
    WatcherAdaptor *m_adaptor = nullptr;
};

} // namespace

TEST(TrayDBus, TheItemExportsItsMenuAndAClickTogglesTheWindow)
{
    if (QGuiApplication::platformName() != u"xcb")
        GTEST_SKIP() << "Qt exports a tray item only on xcb: this test runs under Xvfb";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    // Nothing of this process may have used the session bus yet: it is the private one.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    WatcherThread watcher(bus.address());
    watcher.start();
    ASSERT_TRUE(spinUntil([&watcher] { return watcher.ready(); }));
    // The condition never holds, so this simply runs events for 200 ms; the result is ignored on
    // purpose.
    spinUntil([] { return false; }, 200);

    QQuickWindow window;
    // The host comes after the bus address and the watcher, since its tray item must find both
    // when it registers.
    DesktopHost host({[&window]() -> QWindow * { return &window; }, [] {}});
    ASSERT_TRUE(host.tray().isShown());
    EXPECT_TRUE(host.keepsRunningWithoutWindow());
    ASSERT_TRUE(spinUntil([&watcher] { return !watcher.items().isEmpty(); }));
    QString item = watcher.items().constFirst();
    QString path = QStringLiteral("/StatusNotifierItem");
    // A watcher entry may be a service name alone or a name with a path: ":1.7/StatusNotifierItem"
    // splits into ":1.7" and "/StatusNotifierItem". Without a slash the usual path stays.
    if (const qsizetype slash = item.indexOf(u'/'); slash > 0) {
        path = item.mid(slash);
        item = item.left(slash);
    }

    host.statusBar().showStatusItems(
        QStringList{u"previous"_qs, u"pause"_qs, u"next"_qs, u"love"_qs}, std::nullopt);
    spinUntil([] { return false; }, 200);
    // Asks for the tree from the root entry 0, to any depth (-1), with all properties (empty
    // list). The "--" keeps gdbus from reading -1 as an option.
    const auto layout = bus.run(QStringLiteral("gdbus"),
        {u"call"_qs, u"--session"_qs, u"--dest"_qs, item, u"--object-path"_qs, u"/MenuBar"_qs,
            u"--method"_qs, u"com.canonical.dbusmenu.GetLayout"_qs, u"--"_qs, u"0"_qs, u"-1"_qs,
            u"[]"_qs});
    ASSERT_EQ(layout.exitCode, 0) << layout.errors.toStdString();
    qsizetype at = 0;
    for (const QString &label :
        {u"Previous"_qs, u"Pause"_qs, u"Next"_qs, u"Love"_qs, u"Show window"_qs, u"Quit"_qs}) {
        // Each search starts at the previous hit, so the labels must be present and in order. The
        // quotes demand the whole label. A miss gives -1 and fails, while max() keeps the position
        // for the labels that follow.
        const qsizetype found = layout.output.indexOf(u"'" + label + u"'", at);
        EXPECT_GT(found, at) << label.toStdString() << " in " << layout.output.toStdString();
        at = std::max(at, found);
    }

    // The lyric switch of the settings page shows and removes the strip; the tray's play
    // buttons stay whatever it says.
    TempDir dir;
    // The settings go into the temp directory, and are set up before the settings controller is
    // created.
    SettingsParts parts(
        dir.filePath(QStringLiteral("preferences.ini")), dir.filePath(QStringLiteral("secrets")));
    MacStatusBarChannels appSide;
    // Held in an optional so that the app end can be withdrawn in mid-test with reset().
    std::optional<CurrentInstance<MacStatusBarChannels>> appSideSlot(std::in_place, appSide);
    LyricSettingsController lyricSettings;
    lyricSettings.setStatusBarLyric(true);
    EXPECT_TRUE(spinUntil([&host] { return host.statusBar().statusItem() != nullptr; }));
    lyricSettings.setStatusBarLyric(false);
    // The switch acts through messages, so the strip's removal is awaited instead of checked at
    // once.
    EXPECT_TRUE(spinUntil([&host] { return host.statusBar().statusItem() == nullptr; }));
    appSideSlot.reset();
    spinUntil([] { return false; }, 200);
    const auto afterOff = bus.run(QStringLiteral("gdbus"),
        {u"call"_qs, u"--session"_qs, u"--dest"_qs, item, u"--object-path"_qs, u"/MenuBar"_qs,
            u"--method"_qs, u"com.canonical.dbusmenu.GetLayout"_qs, u"--"_qs, u"0"_qs, u"-1"_qs,
            u"[]"_qs});
    ASSERT_EQ(afterOff.exitCode, 0) << afterOff.errors.toStdString();
    // The second output is searched from its start again.
    at = 0;
    // Nothing plays in this process: the page sent "play".
    for (const QString &label : {u"Previous"_qs, u"Play"_qs, u"Next"_qs, u"Love"_qs}) {
        const qsizetype found = afterOff.output.indexOf(u"'" + label + u"'", at);
        EXPECT_GT(found, at) << label.toStdString() << " in " << afterOff.output.toStdString();
        at = std::max(at, found);
    }

    // A left click on the icon shows the hidden window; a second one hides it.
    const QStringList activate{u"call"_qs, u"--session"_qs, u"--dest"_qs, item, u"--object-path"_qs,
        path, u"--method"_qs, u"org.kde.StatusNotifierItem.Activate"_qs, u"--"_qs, u"0"_qs,
        u"0"_qs};
    ASSERT_FALSE(window.isVisible());
    ASSERT_EQ(bus.run(QStringLiteral("gdbus"), activate).exitCode, 0);
    // The gdbus call and the window's change are separate steps, so each click is followed by a
    // wait for its effect before the next is sent.
    EXPECT_TRUE(spinUntil([&window] { return window.isVisible(); }));
    ASSERT_EQ(bus.run(QStringLiteral("gdbus"), activate).exitCode, 0);
    EXPECT_TRUE(spinUntil([&window] { return !window.isVisible(); }));

    // quit() ends exec() and wait() joins the thread; destroying a QThread that is still running
    // would abort the program.
    watcher.quit();
    watcher.wait();
}
