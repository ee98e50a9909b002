// The create/edit playlist page and the custom playlist order page loaded for real (offscreen,
// no QML warning) on the real supysonic of the test fixture: what the user saves is what the
// server holds, and the order dragged is the one every later playlist read gives.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/library/playlists/playlist_edit_controller.h"
#include "pages/library/playlists/playlist_reorder_model.h"
#include "pages/library/songs/song_page_controller.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/library_database.h"
#include "store/music_service_ext.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

template <typename T> T settled(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

QString freshName()
{
    return QStringLiteral("Tonvale ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

class PlaylistPagesLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        setStoreFoldersProvider([this] { return folders; });
        servers.clientName = QStringLiteral("tonvale-live");
        service = peer->addAsCurrentServer(servers);
        try {
            ASSERT_TRUE(settled(service->connect()));
            settled(service->serverInfo()); // as the connect task: the signed-in user
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    void TearDown() override
    {
        for (const QString &id : std::as_const(created))
            settled(service->deletePlaylist(id));
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }
    std::optional<Playlist> onServer(const QString &name)
    {
        for (const Playlist &p : settled(service->playlists(0)).items) {
            if (p.name == name)
                return p;
        }
        return std::nullopt;
    }
    // The page of the route in the window, as the shell shows it.
    QQuickItem *openRoute(QmlHarness &qml, const QString &name, const QVariantMap &extra = {})
    {
        router->pushNamed(name, {}, {}, extra);
        const RouteSettings &route = router->stack().last();
        const QString url
            = QStringLiteral("qrc:/Tonvale/Pages/qml/") + route.page + QStringLiteral(".qml");
        QQuickItem *page = qml.showFilling(url,
            {{QStringLiteral("route"), route.toMap()},
                {QStringLiteral("arguments"), route.arguments}});
        if (page)
            page->setSize(QSizeF(800, 800));
        return page;
    }

    std::optional<SupysonicPeer> peer;
    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
    QStringList created;
};

} // namespace

TEST_F(PlaylistPagesLive, TheEditPageCreatesThenRenamesWithTheFieldsOfTheKind)
{
    LogCapture log;
    QmlHarness qml;
    // The sidebar's "Create Playlist": every argument none.
    QQuickItem *page = openRoute(qml, QStringLiteral("playlistsEdit"),
        {{QStringLiteral("id"), {}}, {QStringLiteral("name"), {}}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->property("controller").value<PlaylistEditController *>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->createMode());
    EXPECT_EQ(page->property("title").toString(), QStringLiteral("Create Playlist"));
    EXPECT_TRUE(controller->publicShown());
    EXPECT_TRUE(controller->commentShown());

    // A blank name: refused, nothing created.
    controller->setProperty("name", QStringLiteral("   "));
    EXPECT_FALSE(settled(controller->saveNow()));
    EXPECT_FALSE(onServer(QStringLiteral("   ")));
    EXPECT_FALSE(onServer(QString()));

    const QString name = freshName();
    QQuickItem *field = findItem(page, QStringLiteral("playlistNameField"));
    ASSERT_NE(field, nullptr);
    field->setProperty("text", name);
    QMetaObject::invokeMethod(field, "textEdited");
    ASSERT_TRUE(settled(controller->saveNow())) << log.lines().join('\n').toStdString();
    const std::optional<Playlist> made = onServer(name);
    ASSERT_TRUE(made);
    created << made->itemId;
    delete page;

    // The songs page's "Edit Playlist": the fields filled in; Save renames on the server.
    QQuickItem *edit = openRoute(qml, QStringLiteral("playlistsEdit"),
        {{QStringLiteral("playlistId"), made->itemId}, {QStringLiteral("playlistName"), name},
            {QStringLiteral("isPublic"), false}, {QStringLiteral("comment"), QString()}});
    ASSERT_NE(edit, nullptr) << qml.warningText().toStdString();
    auto *editing = edit->property("controller").value<PlaylistEditController *>();
    ASSERT_NE(editing, nullptr);
    EXPECT_FALSE(editing->createMode());
    EXPECT_EQ(edit->property("title").toString(), QStringLiteral("Edit Playlist"));
    EXPECT_EQ(
        findItem(edit, QStringLiteral("playlistNameField"))->property("text").toString(), name);
    // The songs page of the playlist, open under the edit page, follows the new name.
    SongPageController songsPage;
    PageInfo info;
    info.type = QStringLiteral("song_list");
    info.id = made->itemId;
    info.pageTitle = name;
    songsPage.open(info, false);
    const QString renamed = name + QStringLiteral(" 2");
    editing->setProperty("name", renamed);
    ASSERT_TRUE(settled(editing->saveNow()));
    EXPECT_TRUE(spinUntil([&] { return songsPage.info().pageTitle == renamed; }))
        << songsPage.info().pageTitle.toStdString();
    EXPECT_TRUE(onServer(renamed));
    EXPECT_FALSE(onServer(name));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete edit;
    timers.fireAll();
}

TEST_F(PlaylistPagesLive, ADraggedOrderIsStoredAndKeptForEveryLaterRead)
{
    // Three playlists of this run, on the server and in the store.
    QStringList names;
    for (int j = 0; j < 3; ++j) {
        CreatePlaylistRequest request;
        request.name = freshName();
        const std::optional<QString> id = settled(service->createPlaylist(request));
        ASSERT_TRUE(id);
        created << *id;
        names << request.name;
    }
    settled(MusicServiceExt::playlistsExt(service));
    QmlHarness qml;
    QQuickItem *page = openRoute(qml, QStringLiteral("playlistsReorder"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *model = page->property("model").value<PlaylistReorderModel *>();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(spinUntil([&] { return model->loaded(); }));
    const auto ours = [&](const QList<PlaylistRecord> &list) {
        QStringList shown;
        for (const PlaylistRecord &p : list) {
            if (names.contains(p.playlist.name))
                shown << p.playlist.name;
        }
        return shown;
    };
    const QStringList start = ours(model->items());
    ASSERT_EQ(start.size(), 3);
    // The last of ours goes to the top of the list, as a drag does row by row.
    int from = -1;
    for (int j = 0; j < model->items().size(); ++j) {
        if (model->items().at(j).playlist.name == start.last())
            from = j;
    }
    // Dragged by its handle in the window to the top row, and dropped there.
    qml.window.resize(800, 2000);
    page->setSize(QSizeF(800, 2000));
    qml.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&qml.window));
    QQuickItem *row = findItem(page, QStringLiteral("reorderRow") + QString::number(from));
    QQuickItem *top = findItem(page, QStringLiteral("reorderRow0"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(top, nullptr);
    auto *handle = row->property("handle").value<QQuickItem *>();
    ASSERT_NE(handle, nullptr);
    const QPoint grab
        = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    const QPoint drop = top->mapToScene(QPointF(top->width() - 20, 5)).toPoint();
    QTest::mousePress(&qml.window, Qt::LeftButton, Qt::NoModifier, grab);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&qml.window, grab + (drop - grab) * step / 10);
    QTest::mouseRelease(&qml.window, Qt::LeftButton, Qt::NoModifier, drop);
    ASSERT_TRUE(spinUntil([&] { return model->items().first().playlist.name == start.last(); }));
    // The drop stores the order: wait until the store gives it.
    ASSERT_TRUE(spinUntil([&] {
        return ours(settled(MusicServiceExt::playlistsExt(service))).first() == start.last();
    }));
    const QStringList wanted{start.at(2), start.at(0), start.at(1)};
    EXPECT_EQ(ours(model->items()), wanted);
    // Every later read applies it: the server's list, and a page opened again (a restart).
    EXPECT_EQ(ours(settled(MusicServiceExt::playlistsExt(service))), wanted);
    EXPECT_EQ(model->items().first().playlist.name, start.at(2));
    delete page;
    PlaylistReorderModel again;
    wait(again.loadNow());
    EXPECT_EQ(ours(again.items()), wanted);
    // Places 1 to n, ours in the new order (other tests' playlists may come and go).
    QList<qint64> places;
    for (const PlaylistRecord &p : again.items()) {
        if (names.contains(p.playlist.name)) {
            ASSERT_TRUE(p.localOrder);
            places << p.localOrder->orderIndex;
        }
    }
    EXPECT_TRUE(std::is_sorted(places.cbegin(), places.cend()));
    EXPECT_EQ(places.first(), 1);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    timers.fireAll();
}
