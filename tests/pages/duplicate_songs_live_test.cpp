// The duplicate-song tool on a supysonic of its own whose library holds one title twice: the
// artist's groups, the copies with their paths as delete commands, and a server kind that
// lets no song go.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "pages/library/duplicates/delete_duplicate_file_dialog.h"
#include "pages/library/duplicates/duplicate_detail_bloc.h"
#include "pages/library/duplicates/duplicate_group_bloc.h"
#include "service/config/music_server_settings.h"
#include "service/interceptors/server_kind_interceptors.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_service.h"
#include "store/library_database.h"
#include "store/store_folders.h"
#include "store/tables/song_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Spins the event loop until the task ends, for up to 30000 ms because a real server does the
// work. An error in the task is rethrown here, in the caller, which is why SetUp wraps connect()
// in a try block.
template <typename T> T awaitDuplicates(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 30000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

// Two temporary folders are kept apart: own belongs to the server and its music, dir to the
// application's store, songs and cache. The server's library has to be filled and scanned before
// the service connects.
class DuplicateSongsLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A server of its own means that its library holds just the three files written below, so
        // the test can expect exactly one group.
        peer = SupysonicPeer::startOwn(own.path());
        ASSERT_TRUE(peer) << "no supysonic of its own";
        // One title twice (once live, on another album) and one title once, by one artist.
        addTone(QStringLiteral("Omega/Studio/01 Echo.mp3"), QStringLiteral("Echo Tone"),
            QStringLiteral("Omega Studio"));
        addTone(QStringLiteral("Omega/Live/01 Echo.mp3"), QStringLiteral("Echo Tone (Live)"),
            QStringLiteral("Omega Live"));
        addTone(QStringLiteral("Omega/Studio/02 Other.mp3"), QStringLiteral("Other Tone"),
            QStringLiteral("Omega Studio"));
        // In the foreground the scan ends before the program returns, so the songs are in the
        // server's library when the service asks for them.
        ASSERT_EQ(SupysonicPeer::runProgram(QStringLiteral("supysonic-cli"),
                      {"folder", "scan", "--foreground"}, own.path()),
            0);

        wait(http->init({}, QStringLiteral("tonvale-test")));
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // The provider captures this fixture, so TearDown has to replace it before the fixture
        // goes.
        setStoreFoldersProvider([this] { return folders; });
        servers.clientName = QStringLiteral("tonvale-live");
        service = peer->addAsCurrentServer(servers, true);
        // Turns an exception into a test failure with readable text.
        try {
            ASSERT_TRUE(awaitDuplicates(service->connect()));
            wait(hub->init(&servers));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion. A filled library tells that
        // the store was opened; then the hub lets go of the settings before the store is closed.
        // The server is stopped in either case.
        if (library) {
            wait(hub->init(nullptr));
            setStoreFoldersProvider({});
            library.reset();
        }
        SupysonicPeer::stopOwn(own.path());
    }
    // Writes one second of a sine tone as an MP3 file with the given tags. Artist and album artist
    // are the same for each file, so the copies belong to one artist although their albums differ.
    // The folder is created first, as ffmpeg doesn't create it.
    void addTone(const QString &relative, const QString &title, const QString &album)
    {
        const QString file = peer->musicDir + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_EQ(SupysonicPeer::runProgram(QStringLiteral("ffmpeg"),
                      {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "sine=frequency=500:duration=1", "-c:a", "libmp3lame", "-b:a", "64k",
                          "-metadata", "title=" + title, "-metadata", "artist=Omega Artist",
                          "-metadata", "album_artist=Omega Artist", "-metadata", "album=" + album,
                          "-metadata", "track=1", file}),
            0);
    }
    // The server assigns the ids while scanning, so the artist has to be searched for. Zero songs
    // and albums keep the answer to artists, and the name is compared in full because a search may
    // return near matches. The result is empty when nothing matches.
    QString artistId()
    {
        SearchQuery query;
        query.query = QStringLiteral("Omega");
        query.songCount = 0;
        query.albumCount = 0;
        query.artistCount = 10;
        for (const Artist &a : awaitDuplicates(service->search(query)).artists)
            if (a.name == QLatin1String("Omega Artist"))
                return a.itemId;
        return QString();
    }

    TempDir own;
    std::optional<SupysonicPeer> peer;
    HttpParts http;
    SettingsParts parts;
    TempDir dir;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SubsonicService> service;
};

} // namespace

TEST_F(DuplicateSongsLive, TheServersTwoCopiesOfATitleFormAGroupWithTheirPaths)
{
    const QString artist = artistId();
    ASSERT_FALSE(artist.isEmpty());
    DuplicateGroupBloc groups;
    groups.setArtist({{QStringLiteral("item_id"), artist}});
    ASSERT_TRUE(spinUntil([&] { return groups.loaded(); }, 30000));
    // "Echo Tone" and "Echo Tone (Live)" count as one title, the bracketed part being left out;
    // "Other Tone" occurs once and forms no group.
    ASSERT_EQ(groups.groups().size(), 1);
    const SongNameGroup group = groups.groups().first();
    EXPECT_EQ(group.title, QStringLiteral("Echo Tone"));
    ASSERT_EQ(group.songs.size(), 2);
    EXPECT_EQ(groups.albumCounts().size(), 2);

    // The copies as the store now holds them, with the server's paths in their commands.
    QStringList ids;
    // These are the server's ids, not the store's _id; both the detail bloc and
    // songRecordsByItemIds are asked with them.
    for (const SongRecord &s : group.songs)
        ids << s.id;
    DuplicateDetailBloc detail;
    detail.setSongIds(ids);
    ASSERT_TRUE(spinUntil([&] { return detail.loaded(); }, 10000));
    ASSERT_EQ(detail.items().size(), 2);
    QStringList marked;
    for (const QVariant &row : detail.itemRows()) {
        const QVariantMap map = row.toMap();
        EXPECT_TRUE(map.value(QStringLiteral("command")).toString().startsWith("rm -f -- '"));
        EXPECT_TRUE(map.value(QStringLiteral("command")).toString().endsWith("/01 Echo.mp3'"));
        marked << map.value(QStringLiteral("marked")).toString();
        // A Subsonic server deletes no songs: neither delete nor keep is offered.
        EXPECT_FALSE(map.value(QStringLiteral("canDelete")).toBool());
    }
    // Sorted because the order of the copies is not the point here. The paths agree up to "Omega/"
    // and again from "/01 Echo.mp3", which leaves "Live" and "Studio" as the marked parts.
    marked.sort();
    EXPECT_EQ(marked, (QStringList{QStringLiteral("Live"), QStringLiteral("Studio")}));

    // Asked all the same, the deletion refuses before any request and keeps the rows.
    QList<SongRecord> copies
        = awaitDuplicates(songRecordsByItemIds(ids, servers.currentServerId.value()));
    ASSERT_EQ(copies.size(), 2);
    const DuplicateDeletion outcome = awaitDuplicates(
        DeleteDuplicateFileDialog::deleteCopies({copies[1]}, service, std::nullopt));
    EXPECT_EQ(outcome.result, DuplicateDeletionResult::notAllowed);
    EXPECT_EQ(
        awaitDuplicates(songRecordsByItemIds(ids, servers.currentServerId.value())).size(), 2);
}
