#pragma once

#include "playback/play_service_bloc.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/store_folders.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QDateTime>

#include <stdexcept>

// A stand-in server client of any kind: it accepts or refuses favourites, ratings and playlist
// changes (recording each), and answers the album it is told of.
class SongLibraryService : public MusicService
{
public:
    SongLibraryService(const ServerConfig &config, MusicServerType type)
        : MusicService(config, MusicServiceClients{})
        , m_type(type)
    {
    }
    MusicServerType serverType() const override { return m_type; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    QCoro::Task<bool> star(ItemTarget target) override
    {
        calls << QStringLiteral("star ") + target.id.value_or(target.albumId.value_or(QString()));
        const bool taken = answer();
        if (taken && album && album->id == target.id)
            album->starred = QDateTime::currentDateTime();
        co_return taken;
    }
    QCoro::Task<bool> unstar(ItemTarget target) override
    {
        calls << QStringLiteral("unstar ") + target.id.value_or(target.albumId.value_or(QString()));
        co_return answer();
    }
    QCoro::Task<bool> setRating(int rating, ItemTarget target) override
    {
        calls << QStringLiteral("rate %1 %2").arg(target.id.value_or(QString())).arg(rating);
        const bool taken = answer();
        if (taken && album && album->id == target.id)
            album->rating = rating;
        co_return taken;
    }
    // The album the server knows (none: album details are not served).
    QCoro::Task<std::optional<Album>> albumDetail(QString albumId) override
    {
        if (!album || album->id != albumId)
            throw std::runtime_error("no such album");
        co_return album;
    }
    std::optional<Album> album;
    // The favourites the server reports when asked for starred songs (none: songs are not
    // served).
    std::optional<QList<Song>> starredSongs;
    QCoro::Task<PagedResult<Song>> songList(SongListQuery query) override
    {
        if (!starredSongs || query.starred != true)
            throw std::runtime_error("songs are not served");
        co_return PagedResult<Song>{query.page == 1 ? *starredSongs : QList<Song>{},
            qint64(starredSongs->size()), query.page, query.size};
    }
    QCoro::Task<bool> changePlaylistItems(PlaylistChange change) override
    {
        calls << QStringLiteral("remove %1 %2")
                     .arg(change.playlistId, change.entryIdsToRemove.join(QLatin1Char(',')));
        co_return answer();
    }
    bool answer()
    {
        ++answered;
        if (throwing)
            throw std::runtime_error("server down");
        if (acceptOnly && answered > *acceptOnly)
            return false;
        return accepting;
    }
    QStringList calls;
    bool accepting = true;
    std::optional<int> acceptOnly; // the first this many requests are accepted, no later one
    int answered = 0;
    bool throwing = false;

private:
    MusicServerType m_type;
};

// A real library file with 250 songs of server "srv" (s000..s249, added one second apart):
// s000..s011 are the album "Album A" (al1), every fifth song is a favourite, s000..s019 lie in
// "/Music/Artist/Album A", the playlist "pl1" holds s100..s129 (entry ids e100..e129), and the
// song cache holds complete copies of s001, s002 and s003. A stand-in client of the chosen kind
// is the current service (not in direct mode); toasts and dialogs run on hand-driven timers.
class SongLibraryFixture
{
public:
    explicit SongLibraryFixture(MusicServerType kind = MusicServerType::navidrome)
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        setStoreFoldersProvider([this] { return folders; });
        QList<SongRecord> songs;
        for (int i = 0; i < 250; ++i)
            songs << song(i, kind);
        songs = wait(saveFoldersOfSongs(songs));
        wait(saveSongRecords(songs));
        stored = songs;
        Playlist playlist;
        playlist.setOrigin(kind, QStringLiteral("srv"));
        playlist.itemId = QStringLiteral("pl1");
        playlist.name = QStringLiteral("Road Trip");
        playlist.songCount = 30;
        const PlaylistRecord record = PlaylistRecord::fromPlaylist(playlist);
        wait(savePlaylistRecord(record));
        QList<PlaylistSongRelation> relations;
        for (int i = 100; i < 130; ++i) {
            relations << PlaylistSongRelation{record._id, playlist.name, songs.at(i)._id,
                songs.at(i).title, i - 100, QStringLiteral("e%1").arg(i)};
        }
        wait(savePlaylistRelations(relations));
        for (int i = 1; i <= 3; ++i)
            dir.write(QStringLiteral("cache/") + songs.at(i)._id + QStringLiteral(".mp3"),
                QByteArray(1000 * i, 'x'));
        connect(kind);
    }
    ~SongLibraryFixture()
    {
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }

    static SongRecord song(int n, MusicServerType kind)
    {
        Song s;
        s.setOrigin(kind, QStringLiteral("srv"));
        s.id = QStringLiteral("s%1").arg(n, 3, 10, QLatin1Char('0'));
        s.title = QStringLiteral("Song %1").arg(n, 3, 10, QLatin1Char('0'));
        s.artists = QStringList{QStringLiteral("Artist %1").arg(n % 7)};
        s.album = n < 12 ? QStringLiteral("Album A") : QStringLiteral("Album %1").arg(n / 12);
        s.albumId = n < 12 ? QStringLiteral("al1") : QStringLiteral("al%1").arg(n / 12 + 1);
        s.track = n % 12 + 1;
        s.duration = 180 + n;
        s.size = 4'000'000;
        s.bitRate = 320;
        s.suffix = QStringLiteral("mp3");
        s.year = 1990 + n % 30;
        s.createTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(n);
        if (n % 5 == 0)
            s.starred = QDateTime(QDate(2024, 6, 1), QTime(0, 0)).addSecs(n);
        if (n < 20)
            s.path = QStringLiteral("/Music/Artist/Album A/%1.mp3").arg(s.id);
        return SongRecord(s);
    }

    void connect(MusicServerType kind)
    {
        ServerConfig config;
        config.id = QStringLiteral("srv");
        config.serverType = kind;
        ServerConfig &entry = servers.putServer(config);
        service = std::make_shared<SongLibraryService>(entry, kind);
        entry.service = service;
        servers.currentServerId = QStringLiteral("srv");
        wait(hub->init(&servers));
    }
    QStringList toastTexts()
    {
        QStringList list;
        for (const QVariant &t : toasts->toasts())
            list << t.toMap().value(QStringLiteral("message")).toString();
        return list;
    }

    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    QList<SongRecord> stored;
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<SongLibraryService> service;
    // The lists build their queues through the app's play service.
    PlayServiceBloc playService{nullptr, nullptr};
    CurrentInstance<PlayServiceBloc> playServiceSlot{playService};
};
