/*
 * Serves a generated music library from memory, so that sync code can be run without a network.
 * Tests fill the lists with generate(), or have songs computed per request, then set public fields
 * to make calls fail, stall or answer out of order. Each list request waits for a later loop turn,
 * applies the failure switches, then sorts and cuts the page it was asked for. Song and album
 * queries, the server information calls and the number of overlapping song requests are recorded
 * for later checks. Switches are read while a request runs, so a change can reach one already
 * waiting.
 */
#pragma once

#include "core/async/async_primitives.h"
#include "core/async/next_turn.h"
#include "service/music_service.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

// A stand-in for a server kind's client: a library of generated songs, albums and artists served
// page by page, each answer in a later turn of the loop. Records what was asked.
class FakeLibraryService : public MusicService
{
public:
    // The base class gets empty clients because the answers below are built in memory and send no
    // request.
    FakeLibraryService(const ServerConfig &config, MusicServerType type)
        : MusicService(config, MusicServiceClients{})
        , m_type(type)
    {
    }

    MusicServerType serverType() const override { return m_type; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }

    // The call is counted before the first suspension, so failed calls count too. With
    // reportedCount unset, the scan status is present but carries no count.
    QCoro::Task<MusicServerInfo> serverInfo() override
    {
        ++serverInfoCalls;
        co_await nextTurn();
        if (failServerInfo)
            throw std::runtime_error("server information failed");
        MusicServerInfo info;
        info.scanStatus = ScanStatus{};
        info.scanStatus->count = reportedCount;
        co_return info;
    }

    // Handles a page in a fixed order: record, wait, open the gate for dependent pages, fail if
    // told to, then build the answer.
    QCoro::Task<PagedResult<Song>> songList(SongListQuery query) override
    {
        // Recorded before anything can suspend, with the page number as asked, so the list shows
        // the order of requests and not of answers.
        songRequests.append(query);
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        // The hook runs before the first wait, so a test can change switches or stop a run while
        // this page is still open.
        if (onSongPage)
            onSongPage(query.page);
        co_await nextTurn();
        // An unset optional equals no page number, so nothing stalls by default.
        if (stallSongPage == query.page)
            co_await wait(stallGate);
        // With answerAfter holding 1 -> 2, page 1 waits here until page 2 has opened its gate.
        // Entries that form a circle would leave their pages waiting forever.
        if (const auto after = answerAfter.find(query.page); after != answerAfter.end())
            co_await wait(answered(after->second));
        --inFlight;
        // The pages held for this one are answered in a later turn.
        answered(query.page)->complete(true);
        // Thrown after the page's gate was completed, so a failing page still releases those held
        // for it.
        if (failSongPage == query.page)
            throw std::runtime_error("song page failed");
        // The asked number is kept and put back into the result, so with ignoreOffset the caller
        // gets the first page's songs under the number it wanted.
        const qint64 asked = query.page;
        if (ignoreOffset)
            query.page = 1;
        // Computed songs have no list to reverse, so newest first mirrors the index: of 100 songs,
        // position 0 becomes song 99.
        const bool newestFirst = !query.sorts.isEmpty()
            && query.sorts.first().sort == Sort::recentAdd && query.sorts.first().descending;
        if (lazySongs > 0) {
            PagedResult<Song> result{{}, totals ? std::optional<qint64>(lazySongs) : std::nullopt,
                query.page, query.size};
            // Pages count from 1. Page 3 of size 2000 in a library of 5000 runs from 4000 to 4999;
            // a page past the end runs no turn and stays empty.
            for (qint64 i = (query.page - 1) * query.size;
                 i < std::min<qint64>(lazySongs, query.page * query.size); ++i)
                result.items << makeSong(int(newestFirst ? lazySongs - 1 - i : i));
            result.page = asked;
            co_return result;
        }
        PagedResult<Song> result
            = slice(ordered(songs, query.sorts), query.page, query.size, totals);
        result.page = asked;
        co_return result;
    }

    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query) override
    {
        albumRequests.append(query);
        if (onAlbumPage)
            onAlbumPage(query.page);
        co_await nextTurn();
        if (failAlbums)
            throw std::runtime_error("album page failed");
        co_return slice(ordered(albumList, query.sorts), query.page, query.size, totals);
    }

    // Artists come in the order they were generated; the sort in the query is not applied.
    QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery query) override
    {
        co_await nextTurn();
        if (failArtists)
            throw std::runtime_error("artist page failed");
        co_return slice(artistList, query.page, query.size, totals);
    }

    // Answers the whole album as a single page by searching the held songs, so songs computed on
    // request are not found here.
    QCoro::Task<PagedResult<Song>> albumSongs(AlbumSongsQuery query) override
    {
        co_await nextTurn();
        if (failAlbumSongs == query.albumId)
            throw std::runtime_error("album songs failed");
        QList<Song> result;
        for (const Song &song : std::as_const(songs))
            if (song.albumId == query.albumId)
                result << song;
        co_return PagedResult<Song>{result, qint64(result.size()), 1, qint64(result.size())};
    }

    // Depends on the index and the service's config alone, so a song computed for a page matches
    // the album and artist entries made by generate(). Song 123 is on album al12 by artist ar2.
    Song makeSong(int i) const
    {
        Song song;
        song.serverType = enumName(m_type);
        song.serverId = config().id;
        song.sectionId = sectionId();
        song.id = QStringLiteral("s%1").arg(i);
        song.title = QStringLiteral("Song %1").arg(i);
        song.albumId = QStringLiteral("al%1").arg(i / 10);
        song.album = QStringLiteral("Album %1").arg(i / 10);
        song.artistIds = {QStringLiteral("ar%1").arg(i / 50)};
        song.artists = {QStringLiteral("Artist %1").arg(i / 50)};
        song.path = QStringLiteral("Artist %1/Album %2/%3.mp3").arg(i / 50).arg(i / 10).arg(i);
        song.type = QStringLiteral("music");
        song.duration = 200;
        return song;
    }

    // A library of `songCount` songs spread over albums of ten and artists of fifty songs.
    // Lazily: the songs are made page by page when asked for (a big library without holding
    // it in memory).
    void generate(int songCount, int firstId = 0, bool lazily = false)
    {
        for (int i = firstId; i < firstId + songCount; ++i) {
            const Song song = makeSong(i);
            if (!lazily)
                songs << song;
            // Comparing with the last album is enough because indexes rise. A later call that goes
            // on from the next index also continues a half-filled album instead of adding it
            // twice.
            if (albumList.isEmpty() || albumList.last().id != song.albumId) {
                Album album;
                album.serverType = song.serverType;
                album.serverId = song.serverId;
                album.sectionId = song.sectionId;
                album.id = song.albumId;
                album.title = song.album;
                album.artists = song.artists;
                album.artistIds = song.artistIds;
                // Albums get later creation times as the index of their first song rises, in line
                // with the list order that stands for the order of adding.
                album.createdTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(i);
                albumList << album;
            }
            if (artistList.isEmpty() || artistList.last().itemId != song.artistIds.first()) {
                Artist artist;
                artist.serverType = song.serverType;
                artist.serverId = song.serverId;
                artist.sectionId = song.sectionId;
                artist.itemId = song.artistIds.first();
                artist.name = song.artists.first();
                artistList << artist;
            }
        }
        if (lazily)
            lazySongs = songCount;
        reportedCount = lazily ? songCount : songs.size();
    }

    QList<Song> songs;
    QList<Album> albumList;
    QList<Artist> artistList;
    std::optional<qint64> reportedCount;
    int lazySongs = 0; // songs made on request instead of `songs`
    bool totals = true; // answers carry the total
    std::optional<qint64> failSongPage;
    bool failAlbums = false;
    bool failArtists = false;
    QString failAlbumSongs; // the album whose songs fail
    bool ignoreOffset = false; // every song page answered with the first
    std::optional<qint64> stallSongPage; // answered once `stallGate` completes
    // Exists from the start, so a test can complete it before or after the stalled page reaches
    // its wait.
    std::shared_ptr<AsyncCompletion<bool>> stallGate = AsyncCompletion<bool>::create();
    // A song page answered only once another page has been answered (page -> page before it).
    std::map<qint64, qint64> answerAfter;
    std::function<void(qint64)> onSongPage;
    std::function<void(qint64)> onAlbumPage;
    QList<SongListQuery> songRequests;
    QList<AlbumListQuery> albumRequests;
    int serverInfoCalls = 0;
    bool failServerInfo = false;
    int inFlight = 0;
    int maxInFlight = 0;

private:
    // Creates the gate on first use, from whichever side comes first, so the waiting page and the
    // answering page share one object.
    std::shared_ptr<AsyncCompletion<bool>> answered(qint64 page)
    {
        auto &gate = m_answered[page];
        if (!gate)
            gate = AsyncCompletion<bool>::create();
        return gate;
    }
    std::map<qint64, std::shared_ptr<AsyncCompletion<bool>>> m_answered;

    // The list in the asked order, as a server sorts it: the lists are kept in the order the
    // items were added; a title order sorts by title.
    template <typename T> static QList<T> ordered(QList<T> all, const QList<SortOption> &sorts)
    {
        if (sorts.isEmpty())
            return all;
        // The first sort option alone decides; further ones are ignored.
        const SortOption &first = sorts.first();
        if (first.sort == Sort::title) {
            // A stable sort keeps equal titles in the order they were added, though the reversal
            // for descending order turns those round too.
            std::stable_sort(all.begin(), all.end(),
                [](const T &a, const T &b) { return a.title.localeAwareCompare(b.title) < 0; });
        } else if (first.sort != Sort::recentAdd) {
            // Other sort keys leave the list as it is, and their descending flag has no effect.
            return all;
        }
        if (first.descending)
            std::reverse(all.begin(), all.end());
        return all;
    }

    template <typename T>
    static PagedResult<T> slice(const QList<T> &all, qint64 page, qint64 size, bool totals)
    {
        PagedResult<T> result;
        result.page = page;
        result.pageSize = size;
        if (totals)
            result.total = all.size();
        // Page 2 of size 10 starts at index 10. A start past the end leaves the items empty while
        // the total, if sent, still tells the full size.
        const qint64 from = (page - 1) * size;
        if (from < all.size())
            result.items = all.mid(from, size);
        return result;
    }

    MusicServerType m_type;
};
