// Song rows and selection: the row texts, the context menus per server kind, the list model
// with its paged source and selection, the selection actions and the delete dialog.
#include "core/event_bus/app_event_bus.h"
#include "playback/audio_queue_manager.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/server_capabilities.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/local_music.h"
#include "store/song_queries.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/songs/delete_file_dialog.h"
#include "views/songs/song_context_menu.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_menu_panel.h"
#include "views/songs/song_row_texts.h"
#include "views/songs/song_selection.h"
#include "views/toast_host.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The number decides everything that sorts or identifies a song: 7 gives id s007, title "Song 7"
// and a create time 7 seconds after the base. The default server kind suits the pure text tests;
// the store tests pass jellyfin, the kind of their connected service.
SongRecord rowSong(int n, MusicServerType type = MusicServerType::navidrome)
{
    Song song;
    song.setOrigin(type, QStringLiteral("srv"));
    // Padding to three digits keeps the ids in number order when compared as text, up to 999.
    song.id = QStringLiteral("s%1").arg(n, 3, 10, QLatin1Char('0'));
    song.title = QStringLiteral("Song %1").arg(n);
    song.album = QStringLiteral("Album");
    song.albumId = QStringLiteral("al1");
    // Two artists, so that the joining slash shows in the expected "A/B".
    song.artists = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    song.duration = 200;
    song.size = 4'000'000;
    song.bitRate = 320;
    song.suffix = QStringLiteral("mp3");
    // One second per number makes ascending add time the same as ascending number. The paging
    // tests rely on this when they expect row 100 to hold s100.
    song.createTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(n);
    return SongRecord(song);
}

// Tests compare the whole returned list, so an extra toast fails them just as a missing or wrong
// one does.
QStringList toastMessages(const ToastHost &host)
{
    QStringList list;
    for (const QVariant &toast : host.toasts())
        list << toast.toMap().value("message").toString();
    return list;
}

// The shown menu as one line: labels, "-" for separators, "[x]" for checked entries,
// "~" before disabled ones, submenus in brackets.
QString describe(const std::vector<NativeMenuItem> &items)
{
    QStringList parts;
    for (const NativeMenuItem &item : items) {
        if (item.type == u"separator") {
            parts << QStringLiteral("-");
        } else if (item.type == u"submenu") {
            // The recursion handles menus of any depth, and the brackets keep a nested entry from
            // being mistaken for one of the outer level.
            parts << item.label + QLatin1Char('>') + QLatin1Char('(') + describe(item.submenu)
                    + QLatin1Char(')');
        } else {
            // The marks sit on either side of the label, so an entry that is both disabled and
            // checked would read "~Label[x]".
            parts << (item.disabled ? QStringLiteral("~") : QString()) + item.label
                    + (item.checked ? QStringLiteral("[x]") : QString());
        }
    }
    return parts.join(QLatin1Char('|'));
}

// Builds the menu with no actions set, which is enough because just the texts are read. A song
// that gets no menu at all becomes "none", which differs from the empty string of a menu without
// entries.
QString describeMenu(const SongRecord &song, bool removable, std::optional<MusicServerType> server,
    bool isCurrent = false)
{
    const std::optional<ContextMenuSubmenu> menu
        = songTileMenu(song, removable, server, {}, isCurrent);
    if (!menu)
        return QStringLiteral("none");
    int id = 0;
    return describe(convertMenuEntries(menu->entries, id));
}

// ---- Row texts ----

TEST(SongRowTexts, BadgeArtistsAndLabelFollowTheSong)
{
    // Each case starts from the same base song and states only what it changes. An empty change
    // leaves the song as rowSong(1) made it: mp3, 320 kbit/s, two artists and an album.
    struct Case
    {
        const char *name;
        std::function<void(SongRecord &)> change;
        bool localMode;
        bool albumMode;
        qsizetype row;
        QString badge;
        QString artistsAlbum;
        QString label;
    } cases[] = {
        {"plain", {}, false, false, 0, "mp3 320K", "A/B - Album", "1"},
        {"downloaded, local list",
            [](SongRecord &s) {
                // In local mode the badge describes the file on disk and not the server's version:
                // extension flac and 12,300,000 bytes give "flac 12 MB", although the song itself
                // still says mp3 and 320.
                s.localInfo = LocalSongInfo{s._id, QStringLiteral("a.flac")};
                s.localInfo->cachedFileSize = 12'300'000;
                s.cachedFileExtension = QStringLiteral("flac");
            },
            true, false, 4, "flac 12 MB", "A/B - Album", "5"},
        {"no size, no duration",
            [](SongRecord &s) {
                // With neither size nor duration the badge drops format and bit rate altogether,
                // even though suffix and bit rate are still set.
                s.size = 0;
                s.duration = 0;
            },
            false, false, 0, "Unknown Duration", "A/B - Album", "1"},
        {"no suffix, no album",
            [](SongRecord &s) {
                // Each missing part must take its separator with it: no leading space before
                // "320K" and no trailing " - " after the artists.
                s.suffix.reset();
                s.album.clear();
            },
            false, false, 1, "320K", "A/B", "2"},
        {"no artists", [](SongRecord &s) { s.artists.clear(); }, false, false, 0, "mp3 320K",
            "Album", "1"},
        {"album mode, track 3 on disc 2",
            [](SongRecord &s) {
                // Album mode shows the track number, so the label is 3 and not 8, which row 7
                // would give in a plain list. The disc number does not appear. The case after this
                // one has no track and expects 1, again not the row's number.
                s.track = 3;
                s.discNumber = 2;
            },
            false, true, 7, "mp3 320K", "A/B - Album", "3"},
        {"album mode without a track", {}, false, true, 7, "mp3 320K", "A/B - Album", "1"},
        {"row 1500", {}, false, false, 1499, "mp3 320K", "A/B - Album", "1.5k"},
        // Servers that send bit/s where the API says kbit/s (supysonic).
        {"64000 bit/s", [](SongRecord &s) { s.bitRate = 64000; }, false, false, 0, "mp3 64K",
            "A/B - Album", "1"},
        {"95778 bit/s", [](SongRecord &s) { s.bitRate = 95778; }, false, false, 0, "mp3 96K",
            "A/B - Album", "1"},
        {"9999 kbit/s", [](SongRecord &s) { s.bitRate = 9999; }, false, false, 0, "mp3 9999K",
            "A/B - Album", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SongRecord song = rowSong(1);
        // Calling an empty std::function throws std::bad_function_call, so cases without a change
        // have to be skipped here.
        if (c.change)
            c.change(song);
        // The bit rate cases pin the unit guess from both sides: 64000 is read as bit/s and
        // becomes 64K, 95778 is rounded to 96K and not cut to 95K, while 9999 still counts as
        // kbit/s and stays as it is.
        EXPECT_EQ(songInfoBadgeText(song, c.localMode), c.badge);
        EXPECT_EQ(songArtistsAlbumText(song), c.artistsAlbum);
        // Rows count from 0 and labels from 1, so row 4 reads "5". Row 1499 is number 1500 and is
        // shortened to "1.5k".
        EXPECT_EQ(songRowLabel(song, c.row, c.albumMode), c.label);
    }
}

TEST(SongRowTexts, TheDurationOfARow)
{
    // Seconds have two digits, minutes only when hours come before them: 185 is 3:05, 3662 is
    // 1:01:02. A zero duration reads as unknown when the song has a size, and as empty text when
    // it has none.
    const struct
    {
        qint64 duration;
        qint64 size;
        const char *text;
    } cases[] = {{185, 1, "3:05"}, {59, 1, "0:59"}, {3600 + 62, 1, "1:01:02"},
        {0, 1000, "Unknown Duration"}, {0, 0, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duration);
        SongRecord song = rowSong(1);
        song.duration = c.duration;
        song.size = c.size;
        EXPECT_EQ(songDurationText(song), QString::fromUtf8(c.text));
    }
}

TEST(SongRowTexts, TheCheckedRatingEntry)
{
    // The rating is divided by the divisor and a half goes up, because the menu has whole stars
    // only: 7 / 2 = 3.5 checks 4, 9 / 2 = 4.5 checks 5, and 1 / 2 checks 1 rather than "no
    // rating".
    struct Case
    {
        qint64 rating;
        int divisor;
        int stars;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {5, 1, 5}, {3, 1, 3}, {7, 2, 4}, {8, 2, 4}, {9, 2, 5},
        {1, 2, 1}, {2, 2, 1}, {3, 2, 2}, {10, 2, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(checkedRatingStars(c.rating, c.divisor), c.stars) << c.rating << "/" << c.divisor;
}

// ---- Context menus ----

TEST(SongTileMenu, EntriesPerServerKind)
{
    // The pieces that all server kinds share, each ending with its separator so that optional
    // entries can be put between them. The title comes first as a disabled entry.
    const QString head = QStringLiteral("~Song 1|-|Add to Favorites|");
    const QString add = QStringLiteral("Add>(Next Up|Play Queue|Playlists)|");
    const QString view = QStringLiteral("View>(Artist|Album|Info)|");
    const QString tail = QStringLiteral("Download|Delete File");
    // Builds the expected Rating submenu from five stars down to zero. Zero is an entry of its
    // own, so an unrated song has a checked entry too.
    auto rating = [](int checked) -> QString {
        QStringList entries;
        for (int stars = 5; stars >= 0; --stars)
            entries << ratingEntryText(stars)
                    + (stars == checked ? QStringLiteral("[x]") : QString());
        return QStringLiteral("Rating>(") + entries.join(QLatin1Char('|')) + QStringLiteral(")|");
    };
    struct Case
    {
        const char *name;
        std::optional<MusicServerType> server;
        qint64 rating;
        QString expected;
    } cases[] = {
        {"no service", std::nullopt, 0, head + add + view + tail},
        {"subsonic", MusicServerType::subsonic, 3,
            head + "Mark as Played|" + add + rating(3) + view + tail},
        {"navidrome", MusicServerType::navidrome, 0,
            head + "Mark as Played|" + add + rating(0) + view + tail},
        {"jellyfin", MusicServerType::jellyfin, 6, head + "Mark as Played|" + add + view + tail},
        {"emby", MusicServerType::emby, 6, head + "Mark as Played|" + add + view + tail},
        {"audio station", MusicServerType::audioStation, 5, head + add + rating(5) + view + tail},
        {"plex, rating 7 of 10", MusicServerType::plex, 7,
            head + "Mark as Played|" + add + rating(4) + view + tail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SongRecord song = rowSong(1);
        // Jellyfin and Emby get a rating of 6 here to show that the Rating submenu is left out
        // because of the server kind, not because the song is unrated. For Plex 7 is halved to 3.5
        // and checks four stars.
        song.rating = c.rating;
        EXPECT_EQ(describeMenu(song, false, c.server), c.expected);
    }
}

TEST(SongTileMenu, EntriesFollowTheSong)
{
    const auto subsonic = std::optional<MusicServerType>(MusicServerType::subsonic);
    SongRecord song = rowSong(1);
    song.starred = QDateTime::currentDateTime();
    song.playCount = 2;
    song.localInfo = LocalSongInfo{song._id, QStringLiteral("1.mp3")};
    // Each field set above moves one entry: starred turns Add to Favorites into Remove from
    // Favorites, the play count drops Mark as Played, and the local file drops Download. The
    // removable flag adds the plain Remove.
    const QString described = describeMenu(song, true, subsonic);
    EXPECT_TRUE(described.startsWith(QStringLiteral("~Song 1|-|Remove from Favorites|Remove|Add>")))
        << described.toStdString();
    EXPECT_FALSE(described.contains(QStringLiteral("Mark as"))) << "played before";
    EXPECT_FALSE(described.contains(QStringLiteral("Download"))) << "has its file";
    EXPECT_TRUE(described.endsWith(QStringLiteral("|Delete File")));
    // The last argument marks the song as the current one. Next Up stays in its place but is
    // disabled, so the entries after it do not move.
    EXPECT_TRUE(describeMenu(song, true, subsonic, true).contains(u"|Add>(~Next Up|Play Queue|"_qs))
        << "no Next Up for the song that is playing";

    // A missing song gets no menu at all, even with a local file and the removable flag set.
    song.missing = true;
    EXPECT_EQ(describeMenu(song, true, subsonic), QStringLiteral("none"));
}

TEST(SongTileMenu, EntriesRunTheirActions)
{
    // Each action appends to this list, so the final comparison checks the arguments and the order
    // of the clicks, and also that no click ran a second action.
    QStringList ran;
    SongMenuActions actions;
    actions.setFavourite = [&](bool star) { ran << (star ? u"star"_qs : u"unstar"_qs); };
    actions.rate = [&](int stars) { ran << u"rate "_qs + QString::number(stars); };
    actions.playNext = [&] { ran << u"next"_qs; };
    actions.deleteFile = [&] { ran << u"delete"_qs; };
    const std::optional<ContextMenuSubmenu> menu
        = songTileMenu(rowSong(1), false, MusicServerType::plex, actions);
    ASSERT_TRUE(menu);
    int id = 0;
    std::vector<NativeMenuItem> items = convertMenuEntries(menu->entries, id);
    // Searches one level only and returns a copy. Nested entries are reached by searching the
    // submenu of a found entry, and that temporary lives until the end of the whole call
    // expression.
    auto find = [&](const std::vector<NativeMenuItem> &list, const QString &label) {
        for (const NativeMenuItem &item : list) {
            if (item.label == label)
                return item;
        }
        // A label that is not found is reported by name here, since the empty item returned next
        // says nothing about what was looked for.
        ADD_FAILURE() << label.toStdString();
        return NativeMenuItem{};
    };
    find(items, u"Add to Favorites"_qs).onClick();
    // The action receives the stars as shown, 2, and not the value on the scale of Plex, where two
    // stars are 4 of 10.
    find(find(items, u"Rating"_qs).submenu, ratingEntryText(2)).onClick();
    find(find(items, u"Add"_qs).submenu, u"Next Up"_qs).onClick();
    find(items, u"Delete File"_qs).onClick();
    find(items, u"Download"_qs).onClick(); // no action given: nothing happens
    EXPECT_EQ(ran, (QStringList{"star", "rate 2", "next", "delete"}));
}

TEST(LoadMoreFooter, FromStatus)
{
    using S = PagedListStatus;
    // Full screen and load-more variants give the same footer: both busy states spin, both errors
    // show the error. Idle and the end of the list show neither.
    const struct
    {
        S::Value status;
        bool busy;
        bool error;
    } cases[] = {{S::idle, false, false}, {S::fullScreenBusying, true, false},
        {S::loadingMoreBusying, true, false}, {S::fullScreenError, false, true},
        {S::error, false, true}, {S::noMoreLoad, false, false}};
    // The third field of the footer state is true for each status, so only busy and error depend
    // on it.
    for (const auto &c : cases) {
        EXPECT_EQ(loadMoreFooterFromStatus(c.status), (LoadMoreFooterState{c.busy, c.error, true}))
            << int(c.status);
    }
}

TEST(ServerCapabilities, MarkPlayedRateAndDivisor)
{
    EXPECT_FALSE(canMarkAsPlayed(std::nullopt));
    EXPECT_FALSE(canMarkAsPlayed(MusicServerType::audioStation));
    EXPECT_TRUE(canMarkAsPlayed(MusicServerType::jellyfin));
    EXPECT_FALSE(canRate(std::nullopt));
    EXPECT_FALSE(canRate(MusicServerType::emby));
    EXPECT_TRUE(canRate(MusicServerType::plex));
    // Plex rates out of ten, so two of its points make one star; the other kind checked here rates
    // in stars directly.
    EXPECT_EQ(ratingDivisor(MusicServerType::plex), 2);
    EXPECT_EQ(ratingDivisor(MusicServerType::subsonic), 1);
    // Called without a server kind, the answer depends on the app's current service, so this holds
    // only while no hub is registered.
    EXPECT_FALSE(canMarkAsPlayed()) << "no hub, no service";
}

// ---- The song's action panel ----

TEST(SongMenuPanel, EntriesPerServerKindAndSong)
{
    // The keys are listed in display order, with "(off)" after an entry that is shown but
    // disabled. Stars are expected even where the rating is hidden.
    struct Case
    {
        const char *name;
        std::optional<MusicServerType> server;
        std::function<void(SongRecord &)> change;
        bool removable;
        bool current;
        QStringList keys;
        bool showRating;
        bool halfStars;
        double stars;
    } cases[] = {
        {"subsonic, never played", MusicServerType::subsonic, {}, false, false,
            {"playNext", "played", "add", "download", "deleteFile", "timer", "speed"}, true, false,
            3},
        {"audio station: no played entry", MusicServerType::audioStation, {}, false, false,
            {"playNext", "add", "download", "deleteFile", "timer", "speed"}, true, false, 3},
        {"jellyfin, played, downloaded, removable", MusicServerType::jellyfin,
            [](SongRecord &s) {
                // A play count removes "played" and a local file removes "download", while the
                // removable flag adds "remove" after "add".
                s.playCount = 4;
                s.localInfo = LocalSongInfo{s._id, QStringLiteral("1.mp3")};
            },
            true, false, {"playNext", "add", "remove", "deleteFile", "timer", "speed"}, false, true,
            1.5},
        {"plex, the current song", MusicServerType::plex, [](SongRecord &s) { s.rating = 7; },
            false, true,
            {"playNext(off)", "played", "add", "download", "deleteFile", "timer", "speed"}, true,
            true, 3.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SongRecord song = rowSong(1);
        // The same stored rating of 3 reads as 3 stars on Subsonic and as 3 / 2 = 1.5 on Jellyfin,
        // which shows that the divisor comes from the server kind.
        song.rating = 3;
        if (c.change)
            c.change(song);
        SongMenuPanelController panel;
        // The tester is attached before the setters run so that it also checks the row changes
        // they cause. Fatal mode ends the run at the first broken model rule.
        QAbstractItemModelTester tester(
            &panel, QAbstractItemModelTester::FailureReportingMode::Fatal);
        panel.setServerType(c.server);
        panel.setRemovable(c.removable);
        // The other cases get an id that matches no song, so "playNext" is on because the ids
        // differ and not because none was set.
        panel.setCurrentSongId(c.current ? song._id : QStringLiteral("other"));
        panel.setSong(song);
        EXPECT_EQ(panel.entryKeys(), c.keys);
        EXPECT_EQ(panel.showRating(), c.showRating);
        EXPECT_EQ(panel.halfStars(), c.halfStars);
        // The panel keeps the half, 7 / 2 = 3.5, where the context menu has to round the same
        // rating to four stars.
        EXPECT_DOUBLE_EQ(panel.stars(), c.stars);
        EXPECT_EQ(panel.artistsAlbum(), u"A/B - Album");
    }
}

TEST(SongMenuPanel, FollowsChangesOfItsOwnSongOnly)
{
    // The panel is given its song once and then kept current by the event bus alone; no further
    // setSong call is made in this test.
    SongMenuPanelController panel;
    panel.setServerType(MusicServerType::navidrome);
    panel.setSong(rowSong(1));
    SongRecord other = rowSong(2);
    other.title = QStringLiteral("Changed other");
    SongRecord same = rowSong(1);
    same.title = QStringLiteral("New title");
    same.starred = QDateTime::currentDateTime();
    same.rating = 4;
    appEventBus().fire(SongsChangedEvent{QList<SongRecord>{other}});
    // An event without a list names no songs, so the panel has no new record to take from it and
    // must keep what it shows.
    appEventBus().fire(SongsChangedEvent{std::nullopt});
    // Delivery may be queued. Without running the event loop here, the check below could pass
    // merely because the events had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.title(), u"Song 1");
    // The record of the other song comes first on purpose: the panel has to find its own by id and
    // not take the first of the list.
    appEventBus().fire(SongsChangedEvent{QList<SongRecord>{other, same}});
    // The title serves as the signal that the event was handled; favourite and stars are read
    // after it because they come from the same record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.title() == u"New title"; }, 2000));
    EXPECT_TRUE(panel.favourite());
    EXPECT_DOUBLE_EQ(panel.stars(), 4);
    // The playing song changes: its Play Next is off.
    panel.setCurrentSongId(same._id);
    EXPECT_EQ(panel.entryKeys().first(), u"playNext(off)");
}

// ---- The list model on a real store ----

// A stand-in server client that deletes songs when asked (and records what it was asked).
class DeletingService : public MusicService
{
public:
    // Built with an empty set of clients, so the overrides below must answer by themselves and
    // cannot reach a network.
    explicit DeletingService(const ServerConfig &config)
        : MusicService(config, MusicServiceClients{})
    {
    }
    // Has to match the kind given to the stored songs in SetUp, since both stand for the same
    // server "srv".
    MusicServerType serverType() const override { return MusicServerType::jellyfin; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    QCoro::Task<bool> deleteSongs(QList<QString> ids) override
    {
        // Recorded before the failure check, so a request that fails is counted too. There is one
        // inner list per call, which lets a test tell one request for two songs from two requests.
        deleteRequests << QStringList(ids);
        // Thrown inside a coroutine, the exception reaches the caller when it awaits the task, as
        // a failed network request would.
        if (failing)
            throw std::runtime_error("server down");
        co_return true;
    }
    QCoro::Task<bool> unstar(ItemTarget target) override
    {
        unstarred << target.id.value_or(QString());
        co_return true;
    }
    QList<QStringList> deleteRequests;
    QStringList unstarred;
    bool failing = false;
};

// Gives each test its own database file with 250 Jellyfin songs, s000 to s249, together with the
// hosts for toasts and dialogs and a hub that has no server until connectService() is called. At a
// page size of 100 the songs make pages of 100, 100 and 50.
class SongListStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        // The store functions take no database argument, so the library parts must exist before
        // the first save or query below.
        library.emplace(db);
        QList<SongRecord> songs;
        for (int i = 0; i < 250; ++i)
            songs << rowSong(i, MusicServerType::jellyfin);
        wait(saveSongRecords(songs));
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The provider captures this fixture, so it must be taken back in TearDown before the
        // fixture is destroyed.
        setStoreFoldersProvider([this] { return folders; });
    }
    void TearDown() override
    {
        // The hub lets go of its servers first, while the library and the folders are still in
        // place.
        wait(hub->init(nullptr));
        // Left in place, the lambda would later read the folders of a fixture that no longer
        // exists.
        setStoreFoldersProvider({});
        library.reset();
    }
    // The 250 stored songs, page by page, oldest first.
    static SongListController::PageLoader storePages()
    {
        return [](qint64 page, qint64 size) -> QCoro::Task<PagedResult<SongRecord>> {
            // Ascending add time equals ascending song number here, so row i of the full list is
            // song i. Pages count from 1.
            const QList<SortType> sorts{SortType::addTimeAsc};
            co_return co_await querySongPage({}, page, size, sorts);
        };
    }
    // A current server whose client is `service`.
    std::shared_ptr<DeletingService> connectService()
    {
        ServerConfig config;
        config.id = QStringLiteral("srv");
        config.serverType = MusicServerType::jellyfin;
        // The entry kept in the settings is the one that matters: the service is attached through
        // this reference, because the hub is given the settings and not the local config.
        ServerConfig &stored = servers.putServer(config);
        auto service = std::make_shared<DeletingService>(stored);
        stored.service = service;
        servers.currentServerId = QStringLiteral("srv");
        // Comes last, since the hub needs both the service and the current server id in place when
        // it starts.
        wait(hub->init(&servers));
        // Returned so that a test can switch on failures and read the recorded requests while the
        // hub uses the same object.
        return service;
    }

    SettingsParts parts;
    // Members are destroyed in reverse order, so the directory outlives the database that has its
    // file there.
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // Declared before the two hosts because they take their timers from it. Time stands still
    // until a test calls fireAll(), so toasts and closing dialogs do not vanish in the middle of a
    // check.
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    MusicServerSettings servers; // outlives the hub that points at it
    Registered<MusicServiceHub> hub;
};

// The model tester asks for more rows itself (as a view does at the end of the list): here it
// pages through the whole list while the rows are selected, changed and removed.
TEST_F(SongListStore, TheModelStaysConsistentWhilePagingSelectingAndRemoving)
{
    SongListController list;
    // Attached to the still empty list, so it follows the first reset, the inserts of each page,
    // the removals and the updates.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setSource(storePages(), 100);
    wait(list.reload());
    // The condition asks for more on each turn of the loop, which works because asking while a
    // page is loading does nothing.
    ASSERT_TRUE(spinUntil([&] {
        list.fetchMore({}); // as the view at the end of the list
        return list.status() == PagedListStatus::noMoreLoad;
    }));
    EXPECT_EQ(list.count(), 250) << "each page once";
    // The tester and the loop both ask for rows. A page added twice would give more than 250.
    EXPECT_EQ(list.song(100).id, u"s100");
    list.toggleMultiSelect();
    list.toggleRow(10);
    list.toggleRow(200);
    // One song lies above both selected rows and one is the very last, so each selected row moves
    // up by exactly one: 10 to 9 and 200 to 199.
    list.removeSongsByItemId({QStringLiteral("s005"), QStringLiteral("s249")});
    EXPECT_EQ(list.count(), 248);
    // The total is lowered together with the rows. If it stayed at 250, the list would seem to
    // have two more rows to load.
    EXPECT_EQ(list.totalCount(), 248);
    EXPECT_EQ(list.selectedRows(), (QList<int>{9, 199})) << "the selection follows its rows";
    // Labels follow the position: the selected song was number 11 before the removal and is number
    // 10 now.
    EXPECT_EQ(list.data(list.index(9), SongListController::LabelRole).toString(), u"10");
    // This is a copy; the list shows the new title only after updateSongs, which finds the row by
    // the song's id.
    SongRecord changed = list.song(0);
    changed.title = QStringLiteral("Changed");
    list.updateSongs({changed});
    EXPECT_EQ(list.data(list.index(0), SongListController::TitleRole).toString(), u"Changed");
    list.setCurrent(list.song(3)._id, true);
    EXPECT_TRUE(list.data(list.index(3), SongListController::PlayingRole).toBool());
    wait(list.reload());
    // Row numbers mean nothing once the rows have been replaced, so a reload has to drop the
    // selection.
    EXPECT_EQ(list.selectedCount(), 0);
}

TEST_F(SongListStore, PagesLoadAsTheViewAsks)
{
    SongListController list;
    list.setSource(storePages(), 100);
    wait(list.reload());
    EXPECT_EQ(list.count(), 100);
    // The total comes with the first page, long before all rows are loaded.
    EXPECT_EQ(list.totalCount(), 250);
    EXPECT_EQ(list.status(), PagedListStatus::idle);
    EXPECT_EQ(list.data(list.index(0), SongListController::LabelRole).toString(), u"1");
    ASSERT_TRUE(list.canFetchMore({}));
    list.fetchMore({});
    list.fetchMore({}); // a second ask while the page loads changes nothing
    // The status turns busy within fetchMore itself, before any data arrives. That is what makes
    // the second call above harmless.
    EXPECT_EQ(list.status(), PagedListStatus::loadingMoreBusying);
    // Exactly one page was added: had both calls loaded, the count would go past 200.
    ASSERT_TRUE(spinUntil([&] { return list.count() == 200; }));
    list.fetchMore({});
    // The last page is short, 50 rows, and reaching the total of 250 ends the paging.
    ASSERT_TRUE(spinUntil([&] { return list.count() == 250; }));
    EXPECT_EQ(list.status(), PagedListStatus::noMoreLoad);
    EXPECT_FALSE(list.canFetchMore({}));
    EXPECT_EQ(list.song(249).title, u"Song 249");

    // A reload in the middle of a page load: the late page is not added to the new rows.
    list.fetchMore({});
    auto reloaded = start(list.reload());
    ASSERT_TRUE(spinUntil([&] { return reloaded->done; }));
    EXPECT_EQ(list.count(), 100);
}

TEST_F(SongListStore, AFailedPageShowsInTheStatusAndIsRetried)
{
    SongListController list;
    bool fail = true;
    list.setSource(
        [&](qint64 page, qint64 size) -> QCoro::Task<PagedResult<SongRecord>> {
            // Page 1 succeeds, so the failure meets a list that already has rows. That makes it a
            // footer error and not a full screen one.
            if (fail && page == 2)
                throw std::runtime_error("page failed");
            const QList<SortType> sorts{SortType::addTimeAsc};
            co_return co_await querySongPage({}, page, size, sorts);
        },
        100);
    wait(list.reload());
    list.fetchMore({});
    ASSERT_TRUE(spinUntil([&] { return list.status() == PagedListStatus::error; }));
    // If this were true, a view standing at the end of the list would ask again and again while
    // the server is down.
    EXPECT_FALSE(list.canFetchMore({})) << "the view does not ask again by itself";
    fail = false;
    // loadMore() is the deliberate retry. It must ask for page 2 again, not page 3, for the count
    // to become 200.
    list.loadMore();
    ASSERT_TRUE(spinUntil([&] { return list.count() == 200; }));
}

TEST_F(SongListStore, AFilterChosenWhileMorePagesWaitShowsTheFilteredRows)
{
    SongListController list;
    bool filtered = false;
    list.setSource(
        [&](qint64 page, qint64 size) -> QCoro::Task<PagedResult<SongRecord>> {
            const QList<SortType> sorts{SortType::addTimeAsc};
            if (!filtered)
                co_return co_await querySongPage({}, page, size, sorts);
            // One song passes the filter: the first page holds it, the later ones nothing.
            PagedResult<SongRecord> result = co_await querySongPage({}, 1, 1, sorts);
            // Later pages are empty but still report a total of 1. If such a page took the place
            // of the first, the list would end up without rows.
            if (page > 1)
                result.items.clear();
            result.total = 1;
            co_return result;
        },
        100);
    // As a view does: at its end (no rows left after a reset) it asks for more.
    QObject::connect(&list, &QAbstractItemModel::modelReset, &list, [&list] {
        // This runs inside the reset signal, so the request for more can arrive while the reload
        // is still under way, which is the overlap this test is about.
        if (list.canFetchMore({}))
            list.fetchMore({});
    });
    wait(list.reload());
    // A precondition: 150 songs are still waiting when the filter changes. With nothing left to
    // load, the view would not ask during the reload.
    ASSERT_TRUE(list.hasMore());
    filtered = true;
    wait(list.reload());
    ASSERT_TRUE(spinUntil([&] { return list.status() != PagedListStatus::fullScreenBusying; }));
    // The one filtered row must be there: not 0 from a later empty page, and not 100 from the old
    // unfiltered rows.
    EXPECT_EQ(list.count(), 1);
}

TEST_F(SongListStore, AListWhoseFirstPageFailedCountsNoRowsAsItsTotal)
{
    SongListController list;
    list.setSource(
        [](qint64, qint64) -> QCoro::Task<PagedResult<SongRecord>> {
            throw std::runtime_error("server down");
            // Not reached, but a co_return makes the lambda a coroutine. Without it the exception
            // would leave the call itself instead of arriving through the task.
            co_return PagedResult<SongRecord>{};
        },
        100);
    wait(list.reload());
    // With no rows on screen the failure takes the whole view, unlike a later page, whose failure
    // gives the plain error status.
    ASSERT_TRUE(spinUntil([&] { return list.status() == PagedListStatus::fullScreenError; }));
    EXPECT_EQ(list.totalCount(), 0);
    EXPECT_TRUE(list.totalKnown()) << "no rows: nothing to count past";
}

TEST_F(SongListStore, SelectionSkipsMissingSongsAndLeavingClearsIt)
{
    QList<SongRecord> rows;
    for (int i = 0; i < 4; ++i)
        rows << rowSong(i);
    rows[2].missing = true;
    SongListController list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Rows set directly need no page source, and the selection works on them in the same way.
    list.setRows(rows);
    list.toggleMultiSelect();
    list.toggleRow(3);
    list.toggleRow(2); // missing: refused
    list.toggleRow(0);
    EXPECT_EQ(list.selectedRows(), (QList<int>{3, 0})) << "in the order picked";
    // Two of the three selectable songs are picked; the missing one does not count towards "all".
    EXPECT_FALSE(list.isAllSelected());
    list.selectAll();
    // Select all replaces the picking order 3, 0 with row order and passes over row 2.
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 1, 3}));
    EXPECT_TRUE(list.isAllSelected());
    EXPECT_TRUE(list.data(list.index(1), SongListController::SelectedRole).toBool());
    list.selectAll(); // that many selected already: clears
    EXPECT_EQ(list.selectedCount(), 0);
    list.toggleRow(1);
    // Leaving selection mode with row 1 still picked has to clear it, or it would be selected
    // again on the next entry.
    list.toggleMultiSelect();
    EXPECT_FALSE(list.selectionMode());
    EXPECT_EQ(list.selectedCount(), 0);
}

// "All selected" counts the songs that can be selected; that count follows each page that
// comes in, each row that goes and each song that turns missing or comes back.
TEST_F(SongListStore, AllSelectedFollowsLoadsRemovalsAndMissingSongs)
{
    // Two pages of three, the second song of each page missing.
    QList<SongRecord> all;
    for (int i = 0; i < 6; ++i) {
        all << rowSong(i);
        // Songs 1 and 4 are missing, so the pages are s000 to s002 and s003 to s005, with two
        // selectable songs in each.
        all.back().missing = i % 3 == 1;
    }
    SongListController list;
    list.setSource(
        [&all](qint64 page, qint64 size) -> QCoro::Task<PagedResult<SongRecord>> {
            PagedResult<SongRecord> result;
            // Page 2 with size 3 starts at (2 - 1) * 3 = 3 and takes three songs.
            result.items = all.mid(int((page - 1) * size), int(size));
            result.total = all.size();
            result.page = page;
            result.pageSize = size;
            co_return result;
        },
        3);
    wait(list.reload());
    list.toggleMultiSelect();
    list.selectAll();
    // Only the loaded page takes part: two rows selected out of two that can be.
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 2}));
    EXPECT_TRUE(list.isAllSelected());

    // The second page: two more can be selected.
    list.fetchMore({});
    ASSERT_TRUE(spinUntil([&] { return list.count() == 6; }));
    // The new page raises the selectable count to 4 while the selection stays at 2, so the next
    // selectAll() adds rows rather than clearing.
    EXPECT_FALSE(list.isAllSelected());
    list.selectAll();
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 2, 3, 5}));
    EXPECT_TRUE(list.isAllSelected());

    // A missing row goes: the selection is still all; a selectable one goes: the same.
    list.removeSongsByItemId({QStringLiteral("s001")});
    // s001 was never counted as selectable, so removing it must leave both counts at 4. Only the
    // row numbers below it move up.
    EXPECT_TRUE(list.isAllSelected());
    list.removeSongsByItemId({QStringLiteral("s005")});
    // s005 leaves the selection and the selectable count together, 3 of 3. The missing s004 now
    // sits unselected in row 3.
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(list.isAllSelected());

    // The missing song comes back (its file was found): it can be selected now.
    SongRecord found = list.song(3);
    ASSERT_EQ(found.id, u"s004");
    found.missing = false;
    list.updateSongs({found});
    // The update raises the selectable count from 3 to 4 without selecting the song.
    EXPECT_FALSE(list.isAllSelected());
    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 4);
    EXPECT_TRUE(list.isAllSelected());
    // A changed song keeps its place in the count.
    SongRecord renamed = list.song(0);
    renamed.title = QStringLiteral("Renamed");
    list.updateSongs({renamed});
    // The update must take the old record out of the count as it puts the new one in; counting the
    // song twice would give 5 against 4 selected.
    EXPECT_TRUE(list.isAllSelected());

    // A reload starts over, and set rows count their own.
    wait(list.reload());
    EXPECT_FALSE(list.isAllSelected()) << "nothing selected";
    list.selectAll();
    // The reload brings back the first page from the source, so the counts are those of the start
    // and nothing of the removals or updates carries over.
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 2}));
    EXPECT_TRUE(list.isAllSelected());
    list.setRows({all.at(1), all.at(2)});
    list.selectAll();
    EXPECT_EQ(list.selectedRows(), (QList<int>{1}));
    EXPECT_TRUE(list.isAllSelected());
    list.setRows({all.at(1), all.at(4)});
    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 0);
    // Selected and selectable are both 0 here, so comparing the two counts alone would wrongly say
    // that all are selected.
    EXPECT_FALSE(list.isAllSelected()) << "no song to select: never all selected";
}

TEST_F(SongListStore, AllOfAPagedListGoToThePlaylistWhenEveryRowIsSelected)
{
    SongListController list;
    list.setSource(storePages(), 100);
    wait(list.reload());
    list.toggleMultiSelect();
    list.selectAll();
    // Just the loaded page is selected at this point; the other 150 ids have to be fetched by the
    // action itself.
    ASSERT_EQ(list.selectedCount(), 100);
    bool overlaySeen = false;
    // The overlay is gone again by the time the dialog opens, so the flag has to remember that it
    // was shown at some moment.
    QObject::connect(&*toasts, &ToastHost::loadingChanged,
        [&] { overlaySeen = overlaySeen || toasts->loadingShown(); });
    // Started without waiting, because the task ends only after the dialog is closed. Waiting here
    // would never return.
    auto done = start(SongSelection::addSelectedToPlaylist(&list, *dialogs));
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_TRUE(overlaySeen);
    EXPECT_FALSE(toasts->loadingShown());
    EXPECT_EQ(dialogs->content()->view, u"AddToPlaylistDialog");
    const QStringList ids = dialogs->content()->properties.value("songIds").toStringList();
    // Selecting all loaded rows stands for the whole list, so the remaining pages are read and
    // their ids added in list order.
    ASSERT_EQ(ids.size(), 250);
    EXPECT_EQ(ids.first(), u"s000");
    EXPECT_EQ(ids.last(), u"s249");
    EXPECT_TRUE(list.selectionMode()) << "until the dialog closes";
    dialogs->close();
    ASSERT_TRUE(spinUntil([&] { return done->done; }));
    EXPECT_FALSE(list.selectionMode());
}

TEST_F(SongListStore, APartOfThePagedListGoesAsSelected)
{
    SongListController list;
    list.setSource(storePages(), 100);
    wait(list.reload());
    list.toggleMultiSelect();
    list.toggleRow(5);
    // Picked after row 5, and the dialog must get the ids in that order, not in row order.
    list.toggleRow(2);
    auto done = start(SongSelection::addSelectedToPlaylist(&list, *dialogs));
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_EQ(dialogs->content()->properties.value("songIds").toStringList(),
        (QStringList{"s005", "s002"}));
    EXPECT_EQ(list.count(), 100) << "no other page was loaded";
    dialogs->close();
    ASSERT_TRUE(spinUntil([&] { return done->done; }));
}

TEST_F(SongListStore, EverySelectionActionWithNothingSelectedOnlyAsks)
{
    SongListController list;
    list.setRows({rowSong(1)});
    list.toggleMultiSelect();
    bool unfavoured = false;
    // The callback only notes that it was called, since reaching it at all with an empty selection
    // is the failure looked for.
    const SongSelection::SetFavourite setFavourite
        = [&](bool, QStringList, bool) -> QCoro::Task<bool> {
        unfavoured = true;
        co_return true;
    };
    // Each of the four tasks can be waited for directly, because without a selection none of them
    // opens a dialog that would need an answer.
    wait(SongSelection::addSelectedToPlaylist(&list, *dialogs));
    wait(SongSelection::deleteSelected(&list, *dialogs));
    wait(SongSelection::downloadSelected(&list, *dialogs));
    wait(SongSelection::unfavouriteSelected(&list, *dialogs, setFavourite));
    EXPECT_EQ(toasts->notice(), u"Please select");
    EXPECT_TRUE(toasts->noticeShown());
    EXPECT_FALSE(dialogs->hasContent());
    EXPECT_FALSE(unfavoured);
    // Selection mode stays on, so the user can pick songs right after reading the notice.
    EXPECT_TRUE(list.selectionMode());
}

TEST_F(SongListStore, RemovingSelectedFavouritesAsksAboutTheFirstAndTheCount)
{
    QList<SongRecord> rows;
    for (int i = 0; i < 3; ++i)
        rows << rowSong(i);
    rows[0].starred = QDateTime::currentDateTime();
    rows[2].starred = QDateTime::currentDateTime();
    SongListController list;
    list.setRows(rows);
    list.toggleMultiSelect();
    // All three rows are selected although only two are favourites, so the action has to filter by
    // itself.
    list.selectAll();
    QList<QStringList> calls;
    const SongSelection::SetFavourite setFavourite
        = [&](bool star, QStringList ids, bool notify) -> QCoro::Task<bool> {
        EXPECT_FALSE(star);
        // The action reports the result of the batch itself and asks the callback to stay quiet.
        EXPECT_FALSE(notify);
        calls << ids;
        co_return true;
    };
    auto done = start(SongSelection::unfavouriteSelected(&list, *dialogs, setFavourite));
    ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
    EXPECT_EQ(dialogs->content()->properties.value("message").toString(),
        u"Are you sure you want to remove Song 0 and 2 more songs from favorites?");
    dialogs->close(true);
    ASSERT_TRUE(spinUntil([&] { return done->done; }));
    // One call carries both ids, and s001 is left out because it was not a favourite.
    EXPECT_EQ(calls, (QList<QStringList>{{"s000", "s002"}}));
    EXPECT_FALSE(list.selectionMode());
    EXPECT_FALSE(toasts->loadingShown());

    // Without favourites nothing is asked; selection mode is left all the same.
    timers.fireAll();
    // The stars are cleared in the test's own copies, so the list sees the change only through
    // setRows below.
    rows[0].starred.reset();
    rows[2].starred.reset();
    list.setRows(rows);
    list.toggleMultiSelect();
    list.toggleRow(1);
    // Can be waited for directly: with no favourite among the selected songs there is no question
    // to answer.
    wait(SongSelection::unfavouriteSelected(&list, *dialogs, setFavourite));
    EXPECT_FALSE(dialogs->hasContent());
    // Still the one call from the first half, so the callback was not run with an empty list of
    // ids.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_FALSE(list.selectionMode());
}

// ---- The delete dialog ----

TEST(DeleteFileDialogTexts, MessageAndServerBox)
{
    SongRecord one = rowSong(1);
    // A single song is named by its title in the message; two or more are given as a count.
    DeleteFileDialog single{{one}};
    EXPECT_EQ(single.dialog().message, u"Are you sure you want to delete the local file: Song 1?");
    EXPECT_EQ(single.dialog().title, u"Warning");
    EXPECT_EQ(single.dialog().type, DialogType::warning);
    EXPECT_FALSE(single.dialog().optionLabel) << "no song may be deleted on the server";
    SongRecord two = rowSong(2);
    // One deletable song is enough for the server box to appear, even though the other may not be
    // deleted there.
    two.canDelete = true;
    DeleteFileDialog both{{one, two}};
    EXPECT_EQ(both.dialog().message, u"Are you sure you want to delete 2 local files?");
    EXPECT_EQ(both.dialog().optionLabel, u"Also delete from server");
    EXPECT_EQ(both.dialog().confirmText, u"Confirm");
    EXPECT_EQ(both.dialog().cancelText, u"Cancel");
}

// Adds downloaded files and a scripted user to the store fixture: download() and stored() prepare
// the songs, answer() runs the dialog to its end, and the tests then look at disk, database,
// server requests and toasts.
class DeleteDialogStore : public SongListStore
{
protected:
    // Song `n` downloaded to the song folder: its file and its local row.
    QString download(int n)
    {
        const QString name = QStringLiteral("s%1.mp3").arg(n, 3, 10, QLatin1Char('0'));
        const QString path = dir.write(QStringLiteral("songs/") + name, "audio");
        const QString id = rowSong(n, MusicServerType::jellyfin)._id;
        // The local row holds the bare file name, relative to the song folder. A test that wants a
        // file outside that folder saves a full path instead.
        wait(saveLocalSongInfo(LocalSongInfo{id, name}));
        return path;
    }
    SongRecord stored(int n)
    {
        // Read from the database so that the record carries what download() saved before; call
        // download() first if the song should have a file.
        std::optional<SongRecord> song
            = wait(songRecordById(rowSong(n, MusicServerType::jellyfin)._id));
        EXPECT_TRUE(song);
        // A failed expectation does not stop the function, so an empty result must not be
        // dereferenced here.
        SongRecord record = song.value_or(SongRecord());
        // Set on the returned copy only. Without it the dialog would offer no server box for the
        // song.
        record.canDelete = true;
        return record;
    }
    // Shows the dialog for the songs and closes it as the user does.
    void answer(const QList<SongRecord> &songs, const QVariant &result)
    {
        // The dialog object is a temporary and is gone after this statement, while the task runs
        // on until the answer comes. So show() must not count on its own object after it first
        // suspends.
        auto done = start(DeleteFileDialog{songs}.show(*dialogs));
        // A failed ASSERT leaves just this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(spinUntil([&] { return dialogs->hasContent(); }));
        EXPECT_TRUE(dialogs->centerWhenWide());
        EXPECT_TRUE(dialogs->centerWhenTall());
        dialogs->close(result);
        ASSERT_TRUE(spinUntil([&] { return done->done; }));
        timers.fireAll(); // the dialog's exit
    }
    static QVariant confirmed(bool alsoFromServer)
    {
        // A confirmed answer is a map with both the decision and the state of the box. Cancel and
        // dismissal arrive as a plain false and an invalid value.
        return QVariantMap{{"confirmed", true}, {"optionChecked", alsoFromServer}};
    }
};

TEST_F(DeleteDialogStore, UntickedOnlyTheLocalFileGoes)
{
    auto service = connectService();
    const QString file = download(3);
    const QString outside = dir.write(QStringLiteral("elsewhere/s004.mp3"), "keep");
    // The full path is stored as it stands, so the song counts as downloaded although its file is
    // in neither the song folder nor the cache.
    wait(saveLocalSongInfo(LocalSongInfo{rowSong(4, MusicServerType::jellyfin)._id, outside}));
    answer({stored(3), stored(4)}, confirmed(false));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(outside)) << "a path the app did not write is left on disk";
    EXPECT_TRUE(service->deleteRequests.isEmpty());
    const std::optional<SongRecord> after = wait(songRecordById(stored(3)._id));
    ASSERT_TRUE(after) << "the song stays in the library";
    // Either form is accepted: the local info may be gone altogether or remain without a file
    // path.
    EXPECT_FALSE(after->localInfo && after->localInfo->cachedFilePath);
    // Two songs were handled, yet there is one toast for the whole batch.
    EXPECT_EQ(toastMessages(*toasts), QStringList{u"Delete Success"_qs});
    EXPECT_FALSE(toasts->loadingShown());
}

TEST_F(DeleteDialogStore, TickedTheServerIsAskedAndTheListsDropTheSongs)
{
    auto service = connectService();
    const QString file = download(3);
    SongListController list;
    list.setSource(storePages(), 100);
    wait(list.reload());
    QStringList deletedIds;
    // The subscription is kept in a variable so that it stays in force while the dialog runs.
    EventSubscription deleted = appEventBus().on<SongsDeletedEvent>(
        &list, [&](const SongsDeletedEvent &e) { deletedIds = e.itemIds; });
    answer({stored(3), stored(7)}, confirmed(true));
    EXPECT_FALSE(QFile::exists(file));
    // Both ids go in one request, including s007, which never had a local file.
    EXPECT_EQ(service->deleteRequests, (QList<QStringList>{{"s003", "s007"}}));
    EXPECT_FALSE(wait(songRecordById(rowSong(3, MusicServerType::jellyfin)._id)));
    // The database row is already gone, but the event may be delivered later, so the test waits
    // before looking at the ids and the list.
    ASSERT_TRUE(spinUntil([&] { return !deletedIds.isEmpty(); }));
    EXPECT_EQ(deletedIds, (QStringList{"s003", "s007"}));
    // The list drops the two rows by itself, 100 - 2 = 98, without a reload and without filling up
    // from the next page.
    EXPECT_EQ(list.count(), 98);
    // s003 went, so s004 moved up into row 3. The removal of s007 further down does not affect
    // this row.
    EXPECT_EQ(list.song(3).id, u"s004");
    EXPECT_EQ(toastMessages(*toasts), QStringList{u"Delete Success"_qs});
}

TEST_F(DeleteDialogStore, CancelledOrDismissedNothingIsDeleted)
{
    auto service = connectService();
    const QString file = download(3);
    answer({stored(3)}, false); // Cancel
    // The invalid value must count as "no", just like the false of the Cancel button.
    answer({stored(3)}, QVariant()); // a tap outside
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(service->deleteRequests.isEmpty());
    EXPECT_TRUE(toasts->toasts().isEmpty());
}

TEST_F(DeleteDialogStore, AServerFailureKeepsTheRowsAndSaysSo)
{
    auto service = connectService();
    service->failing = true;
    const QString file = download(3);
    answer({stored(3)}, confirmed(true));
    EXPECT_FALSE(QFile::exists(file)) << "the file went before the server was asked";
    // The failed request is still recorded, which shows that the server was asked once and not
    // tried again.
    EXPECT_EQ(service->deleteRequests.size(), 1);
    // The server still has the song, so its library row stays and only the local file is lost.
    EXPECT_TRUE(wait(songRecordById(rowSong(3, MusicServerType::jellyfin)._id)));
    // The failure is the only message: no success toast for the file that did go.
    EXPECT_EQ(toastMessages(*toasts), QStringList{u"Delete failed"_qs});
    EXPECT_FALSE(toasts->loadingShown());
}

TEST_F(DeleteDialogStore, WithoutADeletableSongTheServerIsNeverAsked)
{
    auto service = connectService();
    SongRecord song = stored(3);
    // Undoes what stored() set, so the dialog is built for a song that may not be deleted on the
    // server.
    song.canDelete = false;
    // Even an answer that claims the box was ticked does not reach the server.
    answer({song}, confirmed(true));
    EXPECT_TRUE(service->deleteRequests.isEmpty());
    EXPECT_TRUE(wait(songRecordById(song._id)));
}

} // namespace
