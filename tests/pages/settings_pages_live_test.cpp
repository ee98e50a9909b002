// The auto-download page on the real supysonic of the test fixture: the current server's
// playlists become sources, stored by their key.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/settings/auto_download_controller.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/theme.h"
#include "store/library_database.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Drives a task against the real server: the task is started, the event loop spins until it is
// done or 30000 ms have passed, and then its error is thrown again in the caller or its value
// returned. Throwing here lets the test catch a refused login or request in one place.
template <typename T> T awaitPeer(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

} // namespace

TEST(AutoDownloadPageLive, ThePlaylistsOfTheCurrentServerAreSources)
{
    // A fixture that is not running fails the test; it does not skip it.
    const std::optional<SupysonicPeer> peer = SupysonicPeer::running();
    ASSERT_TRUE(peer) << "the supysonic fixture is not running";
    TempDir dir;
    SettingsParts parts{
        dir.filePath(QStringLiteral("preferences.ini")), dir.filePath(QStringLiteral("secrets"))};
    Registered<Theme> theme{nullptr};
    const std::shared_ptr<Database> db
        = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
    LibraryParts library{db};
    setStoreFoldersProvider([&dir] {
        return StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
    });
    MusicServerSettings &servers = parts.settings().musicServer;
    servers.clientName = QStringLiteral("tonvale-live");
    auto service = peer->addAsCurrentServer(servers, true);
    Registered<MusicServiceHub> hub;
    std::optional<QString> id;
    // The server keeps its playlists between runs, so a random id in the name tells this run's
    // playlist from one left behind.
    const QString name = QStringLiteral("Auto ") + QUuid::createUuid().toString(QUuid::Id128);
    // The tasks throw on failure; the catch below turns that into a test failure carrying the
    // readable error text.
    try {
        ASSERT_TRUE(awaitPeer(service->connect()));
        wait(hub->init(&servers));
        id = awaitPeer(service->createPlaylist({name, {}, false, std::nullopt}));
    } catch (...) {
        FAIL() << errorText(std::current_exception()).toStdString();
    }
    ASSERT_TRUE(id);
    // The page stores a playlist source as "song_list=" followed by the playlist's id on the
    // server, not its name.
    const QString key = QStringLiteral("song_list=") + *id;

    {
        // The harness lives in this block, so page and engine are gone before the playlist is
        // deleted and the hub is left without a server.
        QmlHarness qml;
        QQuickItem *page = qml.showFilling(
            QStringLiteral("qrc:/Tonvale/Pages/qml/settings/AutoDownloadPage.qml"));
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        QQuickItem *row = nullptr;
        // The playlists come over the network after the page has loaded, so the row is polled for
        // up to 20 seconds and known by its label.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (QQuickItem *r : findItems(page, QStringLiteral("sourceRow")))
                    if (r->property("label").toString() == name)
                        row = r;
                return row != nullptr;
            },
            20000));
        QMetaObject::invokeMethod(row, "clicked");
        // The ini file holds the whole group as one JSON text under a single key, so it is parsed
        // before the list is read.
        QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        const QJsonObject stored = QJsonDocument::fromJson(
            file.value(QStringLiteral("transform_settings")).toString().toUtf8())
                                       .object();
        // Comparing the whole list also shows that nothing was selected before the click.
        EXPECT_EQ(
            stored.value("autoDownloadSongTypes").toVariant().toStringList(), QStringList{key});
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete page;
    }
    awaitPeer(service->deletePlaylist(*id));
    wait(hub->init(nullptr));
    // The provider refers to the local folder object, so it is cleared while that object still
    // exists.
    setStoreFoldersProvider({});
}
