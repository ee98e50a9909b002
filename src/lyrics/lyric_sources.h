#pragma once

#include "lyrics/current_lyrics_bloc.h"
#include "lyrics/lrc_text.h"
#include "service/model/results.h"
#include "service/model/song_record.h"

#include <QCoroTask>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

class MusicService;

// The lyric of a stored song as a play item carries it: its saved lyric when not empty, else the
// lyric that came with the server data; empty when it has neither.
QString lyricTextOf(const SongRecord &song);

// Which search answered.
enum class LyricSource { server, custom, none };

struct LyricsFetch
{
    SongRecord song;
    std::optional<QString> artist; // replaces the song's artists
    std::optional<QString> title; // replaces the song's title
    int count = 1;
    std::optional<LyricSource> source; // the side to ask first
};

using FetchedLyrics = std::pair<LyricSource, QList<LyricsInfo>>;

// Searches the song's server and the custom lyric API ("custom_api" "lyricUrl"), in the order
// the settings and the request ask; the second is asked only when the first has no lyric.
// Without a service the answer is (none, nothing). Failures of the song detail or of the server
// call reach the caller; the custom search answers nothing on failure.
QCoro::Task<FetchedLyrics> fetchLyrics(std::shared_ptr<MusicService> service, LyricsFetch request);
// The same on the current server's service.
QCoro::Task<FetchedLyrics> fetchLyrics(LyricsFetch request);

// What the lyric search needs of the play queue's current item.
class CurrentItemLyrics
{
public:
    virtual ~CurrentItemLyrics() = default;
    // Store _id of the current item's song; none without a current item.
    virtual std::optional<QString> currentSongId() const = 0;
    // Its lyric text (stored lyric, else the song's own); empty when it has none.
    virtual QString currentLyricText() const = 0;
    virtual void setCurrentLyricText(const QString &lyric) = 0;
    virtual void setCurrentSplitLyrics(const std::optional<SplitLyrics> &split) = 0;
};

// Looks for the current item's lyric when it has none: the first answer of fetchLyrics is
// stored as the song's saved lyric and becomes the item's lyric, unless the current item has
// changed meanwhile (then it is dropped). Then the item's split pair is set from its lyric, or
// cleared. `queue` must outlive the call.
QCoro::Task<void> loadLyricsForCurrent(
    CurrentItemLyrics *queue, SongRecord song, QString id, std::shared_ptr<MusicService> service);
QCoro::Task<void> loadLyricsForCurrent(CurrentItemLyrics *queue, SongRecord song, QString id);

// Writes the lyric offset of a song (and its lyric when given) into its existing local row;
// a song without one is left alone. True when a row was changed.
QCoro::Task<bool> saveLyricOffset(
    QString songId, qint64 offsetMs, std::optional<QString> lyric = std::nullopt);

// Stores the lyric of a LyricsUpdateEvent as the song's saved lyric: always when forced,
// otherwise only when the song's lyric (saved, else its own) is empty or has no timed lines.
// True when the event applies (the current item showing that song is to be rebuilt); false
// when it was ignored or the song is not in the store.
QCoro::Task<bool> storeLyricsUpdate(LyricsUpdateEvent event);

// The arguments of the lyric search page.
struct LyricsSearchQuery
{
    QString id; // store _id
    QString itemId; // id on the server
    QString title;
    QString artist; // artists joined by "/"
    QString album;
    QString path; // may be empty

    static LyricsSearchQuery fromSong(const SongRecord &song);
    static LyricsSearchQuery fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
    bool operator==(const LyricsSearchQuery &) const = default;
};
