// The running app's music bar takes its tint from the cover of the song that plays: the real
// start-up against the real Subsonic peer, its sample covers fetched, their palettes worked out
// by the queue and the bar's host fading to the accent of each.
#include "app/application.h"
#include "core/image/color_palette.h"
#include "pages/login/login_controller.h"
#include "playback/player_manager.h"
#include "shell/login_page_switch.h"
#include "shell/music_bar/music_bar_model.h"
#include "store/background/background_task_bloc.h"
#include "store/music_service_ext.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/supysonic_peer.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The app's logger stays Qt's message handler after the app has gone; a later test of the same
// process that chains handlers (the user walk) would call itself through it.
class MessageHandlerRestore
{
public:
    MessageHandlerRestore()
        : m_previous(qInstallMessageHandler(nullptr))
    {
        qInstallMessageHandler(m_previous);
    }
    ~MessageHandlerRestore() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous;
};
} // namespace

TEST(CoverTintLive, TheMusicBarTakesTheColourOfThePlayingSongsCover)
{
    const std::optional<SupysonicPeer> peer = SupysonicPeer::running();
    if (!peer)
        GTEST_SKIP() << "no supysonic peer (run through ctest)";

    const MessageHandlerRestore handler;
    Application app;
    wait(app.start());
    ASSERT_TRUE(spinUntil([&] {
        return app.mainWindow()->findChild<QQuickItem *>(QStringLiteral("loginPage")) != nullptr;
    }));
    auto *login = app.mainWindow()
                      ->findChild<QQuickItem *>(QStringLiteral("loginPage"))
                      ->property("controller")
                      .value<LoginController *>();
    ASSERT_NE(login, nullptr);
    spinUntil([] { return false; }, 300);
    login->setPrivacyAgreed(true);
    login->chooseKind(QStringLiteral("subsonic"));
    ASSERT_TRUE(spinUntil([&] { return login->apiName() == QStringLiteral("subsonic"); }));
    EXPECT_TRUE(login->login(peer->baseUrl, QString(), peer->user, peer->password).isEmpty());
    ASSERT_TRUE(spinUntil([&] { return login->stateName() == QStringLiteral("success"); }, 10000));
    QObject context;
    bool synced = false;
    app.backgroundTaskBloc()->listen(&context, [&](const BackgroundTaskState &state) {
        synced = synced || std::holds_alternative<SyncServerDataTaskFinished>(state);
    });
    login->enterHome();
    ASSERT_TRUE(spinUntil([&] { return !app.loginSwitch()->showLogin(); }, 40000));
    ASSERT_TRUE(spinUntil([&] { return synced; }, 40000));

    const QList<SongRecord> songs
        = wait(MusicServiceExt::songs(app.hub().currentService(), 50)).items;
    ASSERT_FALSE(songs.isEmpty());
    QList<AudioInfo> items;
    for (const SongRecord &song : songs)
        items << AudioInfo::fromSong(song);
    PlayerManager *player = app.playerManager();
    ASSERT_NE(player, nullptr);
    AudioQueueManager *queue = player->queueManager();

    auto *host = app.mainWindow()->findChild<QQuickItem *>(QStringLiteral("coverAccentBackground"));
    ASSERT_NE(host, nullptr);
    const QColor seed = QColor::fromRgba(coverAccentColour(std::nullopt));
    // Each song in turn becomes the current one (the queue's refresh fetches its cover and its
    // palette); the bar fades to the accent its palette gives, the seed's without a cover.
    LogCapture log;
    int withCover = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        queue->setQueue(PlayQueue::create(items, i, QStringLiteral("tint"), PlayMode::all));
        wait(queue->refreshCurrentItem());
        const std::optional<AudioInfo> current = player->currentItem();
        ASSERT_TRUE(current);
        const QColor expected = QColor::fromRgba(coverAccentColour(current->artwork.colours));
        EXPECT_EQ(app.musicBar()->accent(), expected) << current->title.toStdString();
        EXPECT_TRUE(spinUntil([&] { return host->property("colour").value<QColor>() == expected; }))
            << current->title.toStdString();
        if (current->artwork.coverFile) {
            EXPECT_TRUE(current->artwork.colours) << current->title.toStdString();
            if (expected != seed) {
                ++withCover;
                app.mainWindow()->grabWindow().save(QCoreApplication::applicationDirPath()
                    + QStringLiteral("/screenshots/cover_tint_%1.png").arg(withCover));
            }
        }
    }
    EXPECT_GE(withCover, 1) << "a sample cover tints the bar";
    EXPECT_FALSE(log.contains(QStringLiteral("获取歌曲信息失败")));
}
