// The playlist operations on the real supysonic of the test fixture: each state the user makes
// (created, filled, a duplicate skipped, renamed, refused, deleted) is read back from the server
// through the client and from the store the operations wrote.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/i18n/app_locale.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "shell/theme.h"
#include "store/library_database.h"
#include "store/music_service_ext.h"
#include "store/song_queries.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"
#include "views/playlists/playlist_file_flows.h"
#include "views/playlists/playlist_selector.h"
#include "views/toast_host.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

template <typename T> T await(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error) {
        // Said in words: a failure of the server (not a std::exception) shows what it was.
        ADD_FAILURE() << "the server call failed: " << errorText(outcome->error).toStdString();
        std::rethrow_exception(outcome->error);
    }
    return *outcome->value;
}

class PlaylistActionsLive : public ::testing::Test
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
        service = peer->addAsCurrentServer(servers, false);
        try {
            ASSERT_TRUE(await(service->connect()));
            await(service->serverInfo()); // as the connect task: the signed-in user
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    void TearDown() override
    {
        if (service && createdId)
            await(service->deletePlaylist(*createdId)); // a failed case leaves nothing behind
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }

    // The playlist of that name as the server lists it now.
    std::optional<Playlist> onServer(const QString &name)
    {
        const PagedResult<Playlist> all = await(service->playlists(0));
        for (const Playlist &p : all.items) {
            if (p.name == name)
                return p;
        }
        return std::nullopt;
    }
    QString onServerOwner(const QString &name)
    {
        const std::optional<Playlist> p = onServer(name);
        return p ? p->owner.value_or(QStringLiteral("<none>")) : QStringLiteral("<absent>");
    }
    QStringList songTitlesOnServer(const QString &id)
    {
        PlaylistSongsQuery q;
        q.playlistId = id;
        q.size = 500;
        QStringList titles;
        for (const Song &song : await(service->playlistSongs(q)).items)
            titles << song.title;
        return titles;
    }
    std::optional<PlaylistRecord> inStore(const QString &id)
    {
        return await(playlistRecordByItemId(id, std::nullopt, service->config().id));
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
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
    std::optional<QString> createdId;
};

} // namespace

TEST_F(PlaylistActionsLive, CreateFillRenameAndDeleteReachTheServerAndTheStore)
{
    const QString name
        = QStringLiteral("Tonvale ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    // Three songs of the library, by server id.
    const PagedResult<SongRecord> songs = await(MusicServiceExt::songs(service, 10, {}, true));
    ASSERT_GE(songs.items.size(), 3);
    QStringList ids;
    QStringList titles;
    for (int j = 0; j < 3; ++j) {
        ids << songs.items.at(j).id;
        titles << songs.items.at(j).title;
    }

    // Created empty: the server lists it, the store holds it.
    ASSERT_TRUE(await(PlaylistActions::savePlaylist(PlaylistEdit{std::nullopt, name})));
    std::optional<Playlist> created = onServer(name);
    ASSERT_TRUE(created);
    createdId = created->itemId;
    ASSERT_TRUE(inStore(created->itemId));
    EXPECT_TRUE(songTitlesOnServer(created->itemId).isEmpty());

    // Filled: the server holds the three songs, the store counts them and holds the entries.
    ASSERT_TRUE(await(PlaylistActions::addSongs(created->itemId, name, ids, false)));
    EXPECT_EQ(songTitlesOnServer(created->itemId), titles);
    ASSERT_TRUE(inStore(created->itemId));
    EXPECT_EQ(inStore(created->itemId)->playlist.songCount, 3);
    service->config().directMode = false;
    const QString key
        = defaultRowKey(QStringLiteral("subsonic"), service->config().id, created->itemId);
    EXPECT_EQ(
        await(queryPlaylistSongPage(1, std::nullopt, service->config().id, 0, key, SortType::idAsc))
            .items.size(),
        3);

    // A song the playlist holds, with Skip Duplicate Songs on: nothing is sent.
    EXPECT_FALSE(await(PlaylistActions::addSongs(created->itemId, name, {ids.first()}, true)));
    EXPECT_EQ(songTitlesOnServer(created->itemId).size(), 3);

    // A blank name is refused before anything is sent; a name with blanks is sent as typed.
    EXPECT_FALSE(
        await(PlaylistActions::savePlaylist(PlaylistEdit{created->itemId, QStringLiteral("  ")})));
    EXPECT_TRUE(onServer(name));
    const QString renamed = name + QStringLiteral(" renamed");
    ASSERT_TRUE(await(PlaylistActions::savePlaylist(PlaylistEdit{created->itemId, renamed})));
    EXPECT_FALSE(onServer(name));
    ASSERT_TRUE(onServer(renamed));
    ASSERT_TRUE(inStore(created->itemId));
    EXPECT_EQ(inStore(created->itemId)->playlist.name, renamed);

    // Deleted: gone from the server and from the store.
    ASSERT_TRUE(await(PlaylistActions::deletePlaylist(created->itemId)));
    EXPECT_FALSE(onServer(renamed));
    EXPECT_FALSE(inStore(created->itemId));
    createdId.reset();
    timers.fireAll();
}

TEST_F(PlaylistActionsLive, CreatedFromTheDialogWithSongsAPublicFlagAndAComment)
{
    const QString name
        = QStringLiteral("Tonvale ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const PagedResult<SongRecord> songs = wait(MusicServiceExt::songs(service, 10, {}, true));
    ASSERT_GE(songs.items.size(), 2);
    const QStringList ids{songs.items.at(0).id, songs.items.at(1).id};
    PlaylistEdit edit{std::nullopt, name, true, QStringLiteral("for the road"), ids};
    ASSERT_TRUE(await(PlaylistActions::savePlaylist(edit)));
    const std::optional<Playlist> made = onServer(name);
    ASSERT_TRUE(made);
    createdId = made->itemId;
    EXPECT_EQ(songTitlesOnServer(made->itemId).size(), 2);
    EXPECT_TRUE(made->isPublic);
    EXPECT_EQ(made->comment.value_or(QString()), QStringLiteral("for the road"));
    timers.fireAll();
}

TEST_F(PlaylistActionsLive, TheDialogListsThePlaylistAndAddsTheSongsSkippingWhatItHolds)
{
    const QString name
        = QStringLiteral("Tonvale ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const PagedResult<SongRecord> songs = await(MusicServiceExt::songs(service, 10, {}, true));
    ASSERT_GE(songs.items.size(), 2);
    const QString first = songs.items.at(0).id;
    const QString second = songs.items.at(1).id;
    CreatePlaylistRequest request;
    request.name = name;
    createdId = await(service->createPlaylist(request));
    ASSERT_TRUE(createdId);
    PlaylistChange seed;
    seed.playlistId = *createdId;
    seed.songIdsToAdd = {first};
    ASSERT_TRUE(await(service->changePlaylistItems(seed)));

    QmlHarness qml;
    QQuickItem *overlay
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/DialogOverlay.qml"));
    ASSERT_NE(overlay, nullptr) << qml.warningText().toStdString();
    dialogs->show(DialogContent{QStringLiteral("AddToPlaylistDialog"),
        {{QStringLiteral("songIds"), QStringList{first, second}}}});
    ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
    QQuickItem *loader = findItem(overlay, QStringLiteral("dialogContent"));
    ASSERT_NE(loader, nullptr);
    QQuickItem *dialog = loader->property("item").value<QQuickItem *>();
    ASSERT_NE(dialog, nullptr) << qml.warningText().toStdString();
    auto *selector = dialog->property("selector").value<PlaylistSelector *>();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(spinUntil([&] { return selector->loaded(); }, 20000));
    // The playlist is among the rows, with the count the server holds.
    int row = -1;
    const QVariantList rows = selector->playlists();
    for (int j = 0; j < rows.size(); ++j) {
        if (rows.at(j).toMap().value(QStringLiteral("name")).toString() == name)
            row = j;
    }
    ASSERT_GE(row, 0) << QJsonDocument::fromVariant(rows).toJson().toStdString() << " user "
                      << (service->user() ? service->user()->toString().toStdString() : "none")
                      << " owner " << onServerOwner(name).toStdString();
    EXPECT_EQ(rows.at(row).toMap().value(QStringLiteral("songCount")).toLongLong(), 1);
    QQuickItem *target = findItem(dialog, QStringLiteral("playlistTarget") + QString::number(row));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(findItem(target, QStringLiteral("targetName"))->property("text").toString(), name);

    // Skip Duplicate Songs, then the row: only the song the playlist lacks is added.
    QQuickItem *skip = findItem(dialog, QStringLiteral("skipDuplicatesCheck"));
    ASSERT_NE(skip, nullptr);
    // Its box is the theme's, not the style's white square on the dark sheet.
    auto *box = skip->property("indicator").value<QQuickItem *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("skipDuplicatesBox"));
    EXPECT_EQ(box->property("color").value<QColor>(),
        findItem(target, QStringLiteral("targetCount"))->property("color").value<QColor>());
    EXPECT_TRUE(box->property("source").toUrl().toString().endsWith(u"/checkbox.svg"));
    QMetaObject::invokeMethod(skip, "toggle");
    QMetaObject::invokeMethod(skip, "toggled");
    EXPECT_TRUE(selector->skipDuplicates());
    EXPECT_TRUE(box->property("source").toUrl().toString().endsWith(u"/checkbox_checked.svg"));
    QMetaObject::invokeMethod(target, "clicked");
    ASSERT_TRUE(spinUntil([&] { return songTitlesOnServer(*createdId).size() == 2; }, 20000));
    ASSERT_TRUE(spinUntil(
        [&] {
            const std::optional<PlaylistRecord> stored = inStore(*createdId);
            return stored && stored->playlist.songCount == 2;
        },
        20000));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    timers.fireAll();
}

TEST_F(PlaylistActionsLive, TheSidebarListsTheStoredPlaylistsAndOpensOne)
{
    const QString name
        = QStringLiteral("Tonvale ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    CreatePlaylistRequest request;
    request.name = name;
    createdId = await(service->createPlaylist(request));
    ASSERT_TRUE(createdId);
    Sidebar sidebar(nullptr); // the app's own environment: the hub, the settings, the store
    CurrentInstance<Sidebar> sidebarSlot(sidebar);
    Registered<Router> router{nullptr};
    QmlHarness qml;
    QQuickItem *view = qml.showFilling(QStringLiteral("qrc:/Tonvale/Shell/qml/SidebarView.qml"));
    ASSERT_NE(view, nullptr) << qml.warningText().toStdString();
    qml.window.resize(300, 1200);
    view->setSize(qml.window.size());
    qml.window.show();

    // What a connect does: the playlists and their songs reach the store and the sidebar.
    const QList<PlaylistRecord> loaded = await(PlaylistActions::loadPlaylists(true));
    ASSERT_TRUE(std::any_of(loaded.cbegin(), loaded.cend(),
        [&](const PlaylistRecord &p) { return p.playlist.itemId == *createdId; }));
    const auto rowNamed = [&]() -> QQuickItem * {
        for (QQuickItem *row : findItems(view, QStringLiteral("sidebarRow_15"))) {
            if (row->property("label").toString() == name)
                return row;
        }
        return nullptr;
    };
    ASSERT_TRUE(spinUntil([&] { return rowNamed() != nullptr; }));
    // Read again from the store (as after every finished background task): still there.
    sidebar.refresh(true);
    // The behaviour under test: the row does not go. The read ends without a sign when the
    // list is unchanged, and it runs on the store's thread: no injected clock stands for it.
    QTest::qWait(200);
    ASSERT_NE(rowNamed(), nullptr);

    // Supysonic lists no cover of a playlist and has no picture for its id: the row's cover view
    // (the kind has playlist covers) names the playlist and ends on the placeholder.
    ASSERT_TRUE(inStore(*createdId));
    EXPECT_EQ(inStore(*createdId)->playlist.coverArtId, std::nullopt);
    const QList<QQuickItem *> covers
        = findItems(rowNamed(), QStringLiteral("sidebarPlaylistCover"));
    ASSERT_EQ(covers.size(), 1);
    QObject *cover = covers.first()->property("controller").value<QObject *>();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->property("itemId").toString(), *createdId);
    EXPECT_EQ(cover->property("coverType").toInt(), int(CoverType::playlist));
    ASSERT_TRUE(spinUntil([&] { return cover->property("loaded").toBool(); }));
    EXPECT_TRUE(cover->property("source").toString().isEmpty());

    // Chosen: the songs page of the playlist.
    int position = -1;
    for (int j = 0; j < sidebar.positions().size(); ++j) {
        const SidebarEntry &e = sidebar.positions().at(j);
        if (e.playlist && e.playlist->itemId == *createdId)
            position = j;
    }
    ASSERT_GE(position, 0);
    sidebar.select(position);
    const QString location = QUrl::fromPercentEncoding(router->location().toUtf8());
    EXPECT_TRUE(location.startsWith(QStringLiteral("/songs?"))) << location.toStdString();
    EXPECT_TRUE(location.contains(QStringLiteral("type=song_list"))) << location.toStdString();
    EXPECT_TRUE(location.contains(*createdId)) << location.toStdString();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    timers.fireAll();
}

namespace {
// Answers each confirmation the flows show with `answer`, the file dialogs with `path`.
class FlowDriver
{
public:
    FlowDriver(DialogHost &host, ManualClock &timers)
        : m_host(host)
        , m_timers(timers)
    {
    }
    ~FlowDriver() { PlaylistFileFlows::setFilePicker({}); }
    void pickFile(const QString &path)
    {
        PlaylistFileFlows::setFilePicker([this, path](const PlaylistFilePick &pick) {
            picks << pick;
            return std::optional<QString>(path);
        });
    }
    template <typename T> void run(QCoro::Task<T> task, QList<QVariant> answers)
    {
        auto outcome = start(std::move(task));
        for (const QVariant &answer : answers) {
            ASSERT_TRUE(spinUntil(
                [&] {
                    m_timers.fireAll();
                    return m_host.isOpen();
                },
                30000));
            m_host.close(answer);
            m_timers.fireAll();
        }
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
        m_timers.fireAll();
        if (outcome->error)
            std::rethrow_exception(outcome->error);
    }
    QList<PlaylistFilePick> picks;

private:
    DialogHost &m_host;
    ManualClock &m_timers;
};
} // namespace

// A playlist of the server, exported to M3U8 and to TXT and imported from each file into a new
// playlist, holds the same songs in the same order.
TEST_F(PlaylistActionsLive, ExportedPlaylistsImportBackToTheSameSongs)
{
    const QString name
        = QStringLiteral("Tonvale ") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    // The whole library in the store: the import matches against it.
    const PagedResult<SongRecord> library = await(MusicServiceExt::songs(service, 0, {}, true));
    ASSERT_GE(library.items.size(), 4);
    // Four songs, not in the library's order.
    QStringList ids;
    for (int j : {3, 0, 2, 1})
        ids << library.items.at(j).id;
    ASSERT_TRUE(await(
        PlaylistActions::savePlaylist(PlaylistEdit{std::nullopt, name, false, std::nullopt, ids})));
    const std::optional<Playlist> created = onServer(name);
    ASSERT_TRUE(created);
    createdId = created->itemId;
    const QList<SortType> sorts{SortType::idAsc};
    const QList<SongRecord> held
        = await(MusicServiceExt::songsInPlaylist(service, *createdId, name, 0, sorts)).items;
    QStringList heldIds;
    for (const SongRecord &song : held)
        heldIds << song.id;
    ASSERT_EQ(heldIds, ids);

    FlowDriver driver(*dialogs, timers);
    QStringList made;
    for (const bool asM3u : {true, false}) {
        SCOPED_TRACE(asM3u ? "m3u8" : "txt");
        const QString path = dir.filePath(
            asM3u ? name + QStringLiteral(".m3u8") : name + QStringLiteral(" list.txt"));
        driver.pickFile(path);
        // Exported under a name of its own: a server of the old API finds a new playlist's id
        // by its name.
        const QString exportName = name + QStringLiteral(" export");
        driver.run(PlaylistFileFlows::exportPlaylist(exportName, held), {QVariant(asM3u)});
        ASSERT_TRUE(QFileInfo::exists(path));
        ASSERT_FALSE(driver.picks.isEmpty());
        EXPECT_TRUE(driver.picks.last().save);
        EXPECT_EQ(driver.picks.last().suggestedName,
            exportName + (asM3u ? QStringLiteral(".m3u8") : QStringLiteral(".txt")));

        // Found by its name, not as "the one new playlist": other tests make playlists on the
        // same server at the same time. The M3U file names its playlist; the TXT file's name is
        // the file's.
        const QString importName = asM3u ? exportName : name + QStringLiteral(" list");
        ASSERT_FALSE(onServer(importName));
        driver.run(PlaylistFileFlows::importPlaylistFile(std::nullopt), {QVariant(true)});
        const std::optional<Playlist> imported = onServer(importName);
        ASSERT_TRUE(imported) << "the import made no playlist";
        made << imported->itemId;
        PlaylistSongsQuery q;
        q.playlistId = imported->itemId;
        q.size = 500;
        QStringList importedIds;
        for (const Song &song : await(service->playlistSongs(q)).items)
            importedIds << song.id;
        const QString lastToast = toasts->toasts().isEmpty()
            ? QString()
            : toasts->toasts().last().toMap().value(QStringLiteral("message")).toString();
        EXPECT_EQ(importedIds, ids) << "the import said: " << lastToast.toStdString()
                                    << "; the notice: " << toasts->notice().toStdString();
    }
    for (const QString &id : std::as_const(made))
        await(service->deletePlaylist(id));
}

// A file that matches no stored song changes nothing on the server and says so; one that cannot
// be read dismisses the overlay and says "Import Failed".
TEST_F(PlaylistActionsLive, ImportsThatCannotAddMakeNoPlaylist)
{
    // Names of their own: other tests make playlists on the same server at the same time.
    const QString stem = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString nothing = dir.filePath(stem + QStringLiteral(" nothing.txt"));
    const QString broken = dir.filePath(stem + QStringLiteral(" broken.m3u"));
    const auto playlistIds = [&] {
        QSet<QString> known;
        for (const Playlist &p : await(service->playlists(0)).items) {
            if (p.name.startsWith(stem))
                known << p.itemId;
        }
        return known;
    };
    for (const auto &[path, bytes] :
        {std::pair{nothing, QByteArray("No Such Song - Nobody 100%\n")},
            std::pair{broken, QByteArray("#EXTINF:abc,A - B\n")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QSet<QString> before = playlistIds();
    FlowDriver driver(*dialogs, timers);
    for (const QString &path : {nothing, broken}) {
        driver.pickFile(path);
        driver.run(PlaylistFileFlows::importPlaylistFile(std::nullopt), {QVariant(true)});
        EXPECT_FALSE(toasts->loadingShown()) << path.toStdString();
        if (path == nothing) {
            EXPECT_EQ(toasts->notice(), QStringLiteral("No song found"));
        } else {
            ASSERT_FALSE(toasts->toasts().isEmpty());
            EXPECT_EQ(toasts->toasts().last().toMap().value(QStringLiteral("message")),
                QStringLiteral("Import Failed"));
        }
    }
    EXPECT_EQ(playlistIds(), before);
    // "Cancel" in the confirmation: no file dialog.
    driver.picks.clear();
    driver.run(PlaylistFileFlows::importPlaylistFile(std::nullopt), {QVariant(false)});
    EXPECT_TRUE(driver.picks.isEmpty());
}

// How an entry of a file finds its stored song: by path, or by title and one of its artists; a
// "%" or "_" in a name is a letter, not a wildcard.
TEST_F(PlaylistActionsLive, EntriesFindStoredSongsByPathOrTitleAndArtist)
{
    const PagedResult<SongRecord> library = await(MusicServiceExt::songs(service, 0, {}, true));
    ASSERT_FALSE(library.items.isEmpty());
    const SongRecord &song = library.items.first();
    ASSERT_FALSE(song.artists.isEmpty());
    ASSERT_TRUE(song.path);
    const QString serverId = service->config().id;
    const QString artist = song.artists.first();
    struct Case
    {
        const char *what;
        std::optional<QString> artist;
        std::optional<QString> path;
        QString title;
        bool found;
    };
    const Case cases[] = {
        {"title and artist", artist, std::nullopt, song.title, true},
        {"title alone", std::nullopt, std::nullopt, song.title, true},
        {"path, another title", std::nullopt, song.path, QStringLiteral("zzz"), true},
        {"another artist", QStringLiteral("Nobody"), std::nullopt, song.title, false},
        {"percent as artist", QStringLiteral("%"), std::nullopt, song.title, false},
        {"underscores as artist", QString(artist.size(), QLatin1Char('_')), std::nullopt,
            song.title, false},
        {"title case differs", artist, std::nullopt, song.title.toUpper() + QStringLiteral("x"),
            false},
    };
    for (const Case &c : cases) {
        const QList<SongRecord> found = await(
            PlaylistFileFlows::findSongsForPlaylistEntry(c.artist, c.path, serverId, c.title));
        EXPECT_EQ(!found.isEmpty(), c.found) << c.what;
        if (c.found && !found.isEmpty())
            EXPECT_TRUE(std::any_of(found.cbegin(), found.cend(), [&](const SongRecord &r) {
                return r.id == song.id;
            })) << c.what;
    }
}

// The sidebar with a playlist of the server, the add-to-playlist dialog and the playlist edit
// page in each of the app's languages, saved as screenshots ("playlists_<language>_<view>") for
// a person to look at; each loads without a QML warning and shows its texts translated.
TEST_F(PlaylistActionsLive, ThePlaylistViewsInEachLanguage)
{
    const QString name = QStringLiteral("Tonvale Commute ")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const PagedResult<SongRecord> songs = await(MusicServiceExt::songs(service, 10, {}, true));
    ASSERT_GE(songs.items.size(), 2);
    CreatePlaylistRequest request;
    request.name = name;
    createdId = await(service->createPlaylist(request));
    ASSERT_TRUE(createdId);
    await(PlaylistActions::loadPlaylists(true));
    Registered<Router> router{nullptr};
    const auto english = qScopeGuard([] { installAppTranslation(QStringLiteral("en")); });

    struct Language
    {
        const char *setting;
        const char *file;
        const char *createTitle; // the edit page's title in that language
    };
    const Language languages[] = {{"en", "en", "Create Playlist"}, {"es", "es", "Crear lista"},
        {"zhCn", "zh", "创建歌单"}, {"zhHant", "zh_Hant", "創建歌單"}};
    for (const Language &language : languages) {
        SCOPED_TRACE(language.file);
        installAppTranslation(QString::fromLatin1(language.setting));
        const QString prefix = QStringLiteral("playlists_") + QString::fromLatin1(language.file);
        {
            Sidebar sidebar(nullptr);
            CurrentInstance<Sidebar> sidebarSlot(sidebar);
            QmlHarness qml;
            qml.window.resize(260, 760);
            QQuickItem *view
                = qml.showFilling(QStringLiteral("qrc:/Tonvale/Shell/qml/SidebarView.qml"));
            ASSERT_NE(view, nullptr) << qml.warningText().toStdString();
            sidebar.refresh(true);
            EXPECT_TRUE(spinUntil([&] {
                for (QQuickItem *row : findItems(view, QStringLiteral("sidebarRow_15")))
                    if (row->property("label").toString() == name)
                        return true;
                return false;
            }));
            qml.screenshot(prefix + QStringLiteral("_sidebar"));
            EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        }
        {
            QmlHarness qml;
            qml.window.resize(900, 640);
            QQuickItem *overlay
                = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/DialogOverlay.qml"));
            ASSERT_NE(overlay, nullptr) << qml.warningText().toStdString();
            dialogs->show(DialogContent{QStringLiteral("AddToPlaylistDialog"),
                {{QStringLiteral("songIds"),
                    QStringList{songs.items.at(0).id, songs.items.at(1).id}}}});
            ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
            QQuickItem *loader = findItem(overlay, QStringLiteral("dialogContent"));
            ASSERT_NE(loader, nullptr);
            QQuickItem *dialog = loader->property("item").value<QQuickItem *>();
            ASSERT_NE(dialog, nullptr) << qml.warningText().toStdString();
            auto *selector = dialog->property("selector").value<PlaylistSelector *>();
            ASSERT_NE(selector, nullptr);
            ASSERT_TRUE(spinUntil([&] { return selector->loaded(); }, 20000));
            qml.screenshot(prefix + QStringLiteral("_add_dialog"));
            dialogs->close(QVariant());
            timers.fireAll();
            EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        }
        {
            QmlHarness qml;
            qml.window.resize(900, 640);
            QQuickItem *page = qml.showFilling(
                QStringLiteral("qrc:/Tonvale/Pages/qml/library/PlaylistEditPage.qml"),
                {{QStringLiteral("arguments"),
                    QVariantMap{{QStringLiteral("args"), QVariantMap{}}}}});
            ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
            EXPECT_EQ(page->property("title").toString(), QString::fromUtf8(language.createTitle));
            qml.screenshot(prefix + QStringLiteral("_edit_page"));
            EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        }
    }
    timers.fireAll();
}
