// A first start of the real app on empty folders against the real Subsonic peer: the login
// page shows, the form logs in, the server is stored without its password and the app goes
// home and syncs.
#include "app/application.h"
#include "core/settings/preferences_store.h"
#include "pages/login/login_controller.h"
#include "shell/login_page_switch.h"
#include "shell/router.h"
#include "store/background/background_task_bloc.h"
#include "support/coro.h"
#include "support/supysonic_peer.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray preferencesFile()
{
    QFile file(PreferencesStore::defaultPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(LoginLive, AFirstStartLogsInThroughTheFormAndGoesHome)
{
    const std::optional<SupysonicPeer> peer = SupysonicPeer::running();
    if (!peer)
        GTEST_SKIP() << "no supysonic peer (run through ctest)";

    Application app;
    wait(app.start());
    ASSERT_NE(app.mainWindow(), nullptr);
    ASSERT_NE(app.loginSwitch(), nullptr);
    EXPECT_TRUE(app.loginSwitch()->showLogin());
    ASSERT_TRUE(spinUntil([&] {
        return app.mainWindow()->findChild<QQuickItem *>(QStringLiteral("loginPage")) != nullptr;
    }));
    auto *page = app.mainWindow()->findChild<QQuickItem *>(QStringLiteral("loginPage"));
    auto *login = page->property("controller").value<LoginController *>();
    ASSERT_NE(login, nullptr);
    // The page starts the login over after its first frame; the kind comes after that.
    spinUntil([] { return false; }, 300);
    login->setPrivacyAgreed(true);
    login->chooseKind(QStringLiteral("subsonic"));
    ASSERT_TRUE(spinUntil([&] { return login->apiName() == QStringLiteral("subsonic"); }));

    // A wrong password: the server's reason (code 40), in the user's language.
    EXPECT_TRUE(
        login->login(peer->baseUrl, QString(), peer->user, QStringLiteral("nope")).isEmpty());
    ASSERT_TRUE(spinUntil([&] { return login->stateName() == QStringLiteral("fail"); }, 10000));
    EXPECT_EQ(login->error(), QStringLiteral("Wrong username or password"));
    EXPECT_TRUE(login->errorDetail().isEmpty());
    EXPECT_TRUE(app.settings().musicServer.servers().empty());

    login->backToForm();
    ASSERT_TRUE(spinUntil([&] { return login->stateName() == QStringLiteral("idle"); }));
    EXPECT_TRUE(login->login(peer->baseUrl, QString(), peer->user, peer->password).isEmpty());
    ASSERT_TRUE(spinUntil([&] { return login->stateName() == QStringLiteral("success"); }, 10000))
        << login->stateName().toStdString() << " " << login->error().toStdString();
    ASSERT_EQ(app.settings().musicServer.servers().size(), 1u);
    EXPECT_EQ(app.hub().currentServerType(), MusicServerType::subsonic);
    // Subsonic: full syncs, no incremental ones.
    EXPECT_FALSE(app.settings().dataFetch.incrementalSync);

    QObject context;
    bool synced = false;
    app.backgroundTaskBloc()->listen(&context, [&](const BackgroundTaskState &state) {
        synced = synced || std::holds_alternative<SyncServerDataTaskFinished>(state);
    });
    login->enterHome();
    ASSERT_TRUE(spinUntil([&] { return !app.loginSwitch()->showLogin(); }, 40000));
    EXPECT_EQ(app.router()->location(), QStringLiteral("/"));
    // The library sync of the new server ran.
    EXPECT_TRUE(spinUntil([&] { return synced; }, 40000));

    const QByteArray stored = preferencesFile();
    EXPECT_TRUE(stored.contains("music_server"));
    EXPECT_FALSE(stored.contains(peer->password.toUtf8()));
}
