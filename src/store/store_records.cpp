/*
 * Turns result rows into records and records back into column and value pairs, for songs, local
 * song data, albums, artists, playlists and folders. The readers go through small typed helpers
 * that throw DatabaseError when a needed column is missing or a value has the wrong type; the
 * writers go through matching helpers that turn unset values into NULL. Lists travel as
 * slash-wrapped text and times as ISO text. Column names stand as literals in both a reader and
 * its writer, so the two have to change together.
 */
#include "store/store_records.h"

#include "core/util/pinyin.h"
#include "core/util/utils.h"

namespace {

// Only an unset value becomes a null QVariant; a set but empty text stays a text, so the two
// remain distinct.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QVariant intOrNull(const std::optional<qint64> &value)
{
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

// Throws for the typed readers below, so none needs a return after the call. The message names the
// column and the type found but leaves the value itself out.
[[noreturn]] void typeError(const QString &column, const QVariant &value)
{
    throw DatabaseError(
        QStringLiteral("column %1: unexpected value %2")
            .arg(column,
                value.isNull() ? QStringLiteral("null") : QString::fromLatin1(value.typeName())));
}

QDateTime nowLocal()
{
    return QDateTime::currentDateTime();
}

} // namespace

// Puts a slash on both sides of each item: a and b give /a/b/, so one whole item can be matched as
// /a/. An empty list gives //, which unwrapList reads back as one empty item.
QString wrapList(const QStringList &items)
{
    return QLatin1Char('/') + items.join(QLatin1Char('/')) + QLatin1Char('/');
}

// Keeps an empty list empty over a round trip: it is stored as NULL, which unwrapList turns into
// an empty list again.
QVariant wrapListOrNull(const QStringList &items)
{
    return items.isEmpty() ? QVariant() : QVariant(wrapList(items));
}

// Undoes wrapList: /a/b/ loses its first and last character, whatever they are, and a/b splits
// into a and b. NULL or a missing column gives an empty list.
QStringList unwrapList(const QVariant &value)
{
    if (value.isNull())
        return {};
    QString text = value.toString();
    // A text of fewer than two characters has no pair of slashes to drop and is split as it
    // stands.
    if (text.size() >= 2)
        text = text.mid(1, text.size() - 2);
    return text.split(QLatin1Char('/'));
}

// Writes the date, a T and the clock down to milliseconds. UTC keeps its clock and ends in Z; a
// time of any other kind, with a fixed offset or a zone, is turned into local time and gets no
// suffix. The fraction has three digits, so 5 ms is written as .005.
QString toDateText(const QDateTime &time)
{
    const bool utc = time.timeSpec() == Qt::UTC;
    const QDateTime t = utc ? time : time.toLocalTime();
    const QDate d = t.date();
    const QTime clock = t.time();
    QString year;
    // Years beyond four digits are tested first and get a sign and six digits: 12345 becomes
    // +012345. That leaves -1 to -9999 for the next case, where -44 becomes -0044, and 987 becomes
    // 0987 in the last.
    if (d.year() < -9999 || d.year() > 9999)
        year = (d.year() < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + QStringLiteral("%1").arg(qAbs(d.year()), 6, 10, QLatin1Char('0'));
    else if (d.year() < 0)
        year = QStringLiteral("-%1").arg(-d.year(), 4, 10, QLatin1Char('0'));
    else
        year = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return year + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day())
        + QLatin1Char('T') + two(clock.hour()) + QLatin1Char(':') + two(clock.minute())
        + QLatin1Char(':') + two(clock.second()) + QLatin1Char('.')
        + QStringLiteral("%1").arg(clock.msec(), 3, 10, QLatin1Char('0'))
        + (utc ? QStringLiteral("Z") : QString());
}

// An invalid time is stored as NULL like an unset one, since it has no date parts to write.
QVariant dateOrNull(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? QVariant(toDateText(*time)) : QVariant();
}

std::optional<QDateTime> parseDateOrNull(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return parseLocalDateTime(text);
}

// Pads each run of digits with zeros to ten places, so that comparing texts orders numbers by
// value: Track 2 becomes Track 0000000002 and sorts before Track 0000000010, where the plain texts
// would put 10 first.
QString padDigitRuns(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // isDigit also accepts the digits of other scripts; the bound of 128 limits the padding to
        // 0 to 9.
        if (text.at(i).isDigit() && text.at(i).unicode() < 128) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            const QString run = text.mid(i, j - i);
            out += run.size() >= 10 ? run : QString(10 - run.size(), QLatin1Char('0')) + run;
            i = j;
        } else {
            out += text.at(i++);
        }
    }
    return out;
}

// Throws when the column is NULL, missing from the row (value() gives a null QVariant for both) or
// of another type. Nothing is converted: a number in a text column is an error, not a text.
QString requiredText(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull() || v.typeId() != QMetaType::QString)
        typeError(column, v);
    return v.toString();
}

// Takes only a LongLong, so a REAL value such as 3.0 is refused here rather than rounded.
qint64 requiredInt(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull() || v.typeId() != QMetaType::LongLong)
        typeError(column, v);
    return v.toLongLong();
}

// NULL and a missing column both give nullopt, but a value of the wrong type still throws:
// optional covers absence, not a mismatch. A query that leaves such a column out therefore reads
// as unset without any error.
std::optional<QString> optionalText(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        typeError(column, v);
    return v.toString();
}

std::optional<qint64> optionalInt(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::LongLong)
        typeError(column, v);
    return v.toLongLong();
}

// An integer is accepted and widened as well, since a whole number may arrive from SQLite as one.
std::optional<double> optionalReal(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::LongLong)
        typeError(column, v);
    return v.toDouble();
}

// Never throws: only the integer 1 is true. NULL, a missing column, 0, 2 or the text 1 all read as
// false.
bool readFlag(const SqlRow &row, const QString &column)
{
    const QVariant v = row.value(column);
    return v.typeId() == QMetaType::LongLong && v.toLongLong() == 1;
}

// --- local songs ---------------------------------------------------------------------------

LocalSongInfo localSongInfoFromRow(const SqlRow &row)
{
    LocalSongInfo info;
    info._id = requiredText(row, QStringLiteral("_id"));
    info.cachedFilePath = optionalText(row, QStringLiteral("cached_file_path"));
    info.recommendDate = optionalText(row, QStringLiteral("recommend_date"));
    info.lastQueueOrder = optionalInt(row, QStringLiteral("last_queue_order"));
    info.lastQueueIndices = optionalInt(row, QStringLiteral("last_queue_indices"));
    info.lyricOffset = optionalInt(row, QStringLiteral("lyric_offset"));
    info.savedLyrics = optionalText(row, QStringLiteral("saved_lyrics"));
    info.lastPlayProgress = optionalInt(row, QStringLiteral("last_play_progress"));
    return info;
}

RowValues localSongInfoToRow(const LocalSongInfo &i)
{
    return {
        {QStringLiteral("_id"), i._id},
        {QStringLiteral("cached_file_path"), textOrNull(i.cachedFilePath)},
        {QStringLiteral("recommend_date"), textOrNull(i.recommendDate)},
        {QStringLiteral("last_queue_order"), intOrNull(i.lastQueueOrder)},
        {QStringLiteral("last_queue_indices"), intOrNull(i.lastQueueIndices)},
        {QStringLiteral("lyric_offset"), intOrNull(i.lyricOffset)},
        {QStringLiteral("saved_lyrics"), textOrNull(i.savedLyrics)},
        {QStringLiteral("last_play_progress"), intOrNull(i.lastPlayProgress)},
    };
}

// Builds the select list for a join: alias b gives b.cached_file_path,b.recommend_date and so on.
// The local _id is left out; songRecordFromRow takes the key from the song instead.
QString localSongColumns(const QString &alias)
{
    // The names have to match those read by localSongInfoFromRow and songRecordFromRow and written
    // by localSongInfoToRow, so a new local column needs all four places. Were last_play_progress
    // missing here, songs would read it as unset without an error.
    static const char *const columns[] = {"cached_file_path", "recommend_date", "last_queue_order",
        "last_queue_indices", "lyric_offset", "saved_lyrics", "last_play_progress"};
    QStringList parts;
    for (const char *column : columns)
        parts << alias + QLatin1Char('.') + QLatin1String(column);
    return parts.join(QLatin1Char(','));
}

// --- songs ---------------------------------------------------------------------------------

RowValues songRecordToRow(const SongRecord &s)
{
    // Covers the song's own columns only: localInfo and removeId, which songRecordFromRow fills
    // when a query supplies them, are not written. The sort keys go out as the record holds them,
    // so they have to be computed before this call, or they are stored as NULL.
    return {
        {QStringLiteral("_id"), s._id},
        {QStringLiteral("server_type"), s.serverType},
        {QStringLiteral("server_id"), s.serverId},
        {QStringLiteral("section_id"), s.sectionId},
        {QStringLiteral("item_id"), s.id},
        {QStringLiteral("title"), s.title},
        {QStringLiteral("subtitle"), textOrNull(s.subtitle)},
        {QStringLiteral("album"), s.album},
        {QStringLiteral("artist"), wrapList(s.artists)},
        {QStringLiteral("album_artist"), wrapListOrNull(s.albumArtists)},
        {QStringLiteral("disc_number"), intOrNull(s.discNumber)},
        {QStringLiteral("disc_subtitle"), textOrNull(s.discSubtitle)},
        {QStringLiteral("track"), intOrNull(s.track)},
        {QStringLiteral("year"), intOrNull(s.year)},
        {QStringLiteral("cover_art_id"), textOrNull(s.coverArtId)},
        {QStringLiteral("size"), qlonglong(s.size)},
        {QStringLiteral("content_type"), textOrNull(s.contentType)},
        {QStringLiteral("suffix"), textOrNull(s.suffix)},
        {QStringLiteral("starred"), dateOrNull(s.starred)},
        {QStringLiteral("duration"), qlonglong(s.duration)},
        {QStringLiteral("bit_rate"), qlonglong(s.bitRate)},
        {QStringLiteral("path"), textOrNull(s.path)},
        {QStringLiteral("play_count"), qlonglong(s.playCount)},
        {QStringLiteral("create_time"), dateOrNull(s.createTime)},
        {QStringLiteral("album_id"), s.albumId},
        {QStringLiteral("artist_id"), wrapList(s.artistIds)},
        {QStringLiteral("album_artist_id"), wrapListOrNull(s.albumArtistIds)},
        {QStringLiteral("type"), s.type},
        {QStringLiteral("last_play_time"), dateOrNull(s.lastPlayTime)},
        {QStringLiteral("lyric"), textOrNull(s.lyric)},
        {QStringLiteral("rating"), qlonglong(s.rating)},
        {QStringLiteral("title_alpha"), textOrNull(s.titleAlpha)},
        {QStringLiteral("artist_alpha"), textOrNull(s.artistAlpha)},
        {QStringLiteral("album_alpha"), textOrNull(s.albumAlpha)},
        {QStringLiteral("sync_id"), textOrNull(s.syncId)},
        {QStringLiteral("album_peak"), s.albumPeak},
        {QStringLiteral("track_peak"), s.trackPeak},
        {QStringLiteral("album_gain"), s.albumGain},
        {QStringLiteral("track_gain"), s.trackGain},
        {QStringLiteral("folder_id"), textOrNull(s.folderId)},
        {QStringLiteral("can_delete"), s.canDelete ? 1 : 0},
        {QStringLiteral("missing"), s.missing ? 1 : 0},
        {QStringLiteral("media_source_id"), textOrNull(s.mediaSourceId)},
    };
}

// Derives the keys from the current title, artists and album, so it has to run again after one of
// them changes. Only the title has its digit runs padded, and that before shortPinyin sees it:
// Track 2 is handed over as Track 0000000002. Lower case makes the order ignore case.
void computeSongRecordSortKeys(SongRecord &song)
{
    song.titleAlpha = shortPinyin(padDigitRuns(song.title)).toLower();
    song.artistAlpha
        = shortPinyin(song.artists.join(QLatin1Char('/')), PinyinStyle::name).toLower();
    song.albumAlpha = shortPinyin(song.album).toLower();
}

// Reads a song from a table row or from a join with more columns. A failed check throws
// DatabaseError, so no half-filled record comes back. Numbers such as size or rating fall back to
// 0 when NULL, while disc, track and year stay unset.
SongRecord songRecordFromRow(const SqlRow &row)
{
    SongRecord s;
    s.serverType = requiredText(row, QStringLiteral("server_type"));
    s.serverId = requiredText(row, QStringLiteral("server_id"));
    s.sectionId = requiredText(row, QStringLiteral("section_id"));
    s.id = requiredText(row, QStringLiteral("item_id"));
    // Uses the derived key when the query selects no _id. The server type, server id and item id
    // are read first because the key is made from them.
    s._id = optionalText(row, QStringLiteral("_id"))
                .value_or(defaultRowKey(s.serverType, s.serverId, s.id));
    s.title = requiredText(row, QStringLiteral("title"));
    s.subtitle = optionalText(row, QStringLiteral("subtitle"));
    s.album = requiredText(row, QStringLiteral("album"));
    s.artists = unwrapList(row.value(QStringLiteral("artist")));
    s.albumArtists = unwrapList(row.value(QStringLiteral("album_artist")));
    s.discNumber = optionalInt(row, QStringLiteral("disc_number"));
    s.discSubtitle = optionalText(row, QStringLiteral("disc_subtitle"));
    s.track = optionalInt(row, QStringLiteral("track"));
    s.year = optionalInt(row, QStringLiteral("year"));
    s.coverArtId = optionalText(row, QStringLiteral("cover_art_id"));
    s.size = optionalInt(row, QStringLiteral("size")).value_or(0);
    s.contentType = optionalText(row, QStringLiteral("content_type"));
    s.suffix = optionalText(row, QStringLiteral("suffix"));
    s.starred = parseDateOrNull(row.value(QStringLiteral("starred")));
    s.duration = optionalInt(row, QStringLiteral("duration")).value_or(0);
    s.bitRate = optionalInt(row, QStringLiteral("bit_rate")).value_or(0);
    s.path = optionalText(row, QStringLiteral("path"));
    s.playCount = optionalInt(row, QStringLiteral("play_count")).value_or(0);
    s.createTime = parseDateOrNull(row.value(QStringLiteral("create_time")));
    s.albumId = requiredText(row, QStringLiteral("album_id"));
    s.artistIds = unwrapList(row.value(QStringLiteral("artist_id")));
    s.albumArtistIds = unwrapList(row.value(QStringLiteral("album_artist_id")));
    s.type = requiredText(row, QStringLiteral("type"));
    s.lastPlayTime = parseDateOrNull(row.value(QStringLiteral("last_play_time")));
    s.lyric = optionalText(row, QStringLiteral("lyric"));
    s.rating = optionalInt(row, QStringLiteral("rating")).value_or(0);
    s.syncId = optionalText(row, QStringLiteral("sync_id"));
    s.albumPeak = optionalReal(row, QStringLiteral("album_peak")).value_or(0.0);
    s.trackPeak = optionalReal(row, QStringLiteral("track_peak")).value_or(0.0);
    s.albumGain = optionalReal(row, QStringLiteral("album_gain")).value_or(0.0);
    s.trackGain = optionalReal(row, QStringLiteral("track_gain")).value_or(0.0);
    s.folderId = optionalText(row, QStringLiteral("folder_id"));
    s.canDelete = readFlag(row, QStringLiteral("can_delete"));
    s.missing = readFlag(row, QStringLiteral("missing"));
    s.mediaSourceId = optionalText(row, QStringLiteral("media_source_id"));
    if (row.contains(QStringLiteral("remove_id")))
        s.removeId = optionalText(row, QStringLiteral("remove_id"));
    // The presence of the column decides, not its value, so localInfo tells a query that joined
    // the local data from one that did not.
    if (row.contains(QStringLiteral("cached_file_path"))) {
        // A left join gives nulls for a song without a local row: an info holding the key only.
        LocalSongInfo info;
        info._id = s._id;
        info.cachedFilePath = optionalText(row, QStringLiteral("cached_file_path"));
        info.recommendDate = optionalText(row, QStringLiteral("recommend_date"));
        info.lastQueueOrder = optionalInt(row, QStringLiteral("last_queue_order"));
        info.lastQueueIndices = optionalInt(row, QStringLiteral("last_queue_indices"));
        info.lyricOffset = optionalInt(row, QStringLiteral("lyric_offset"));
        info.savedLyrics = optionalText(row, QStringLiteral("saved_lyrics"));
        info.lastPlayProgress = optionalInt(row, QStringLiteral("last_play_progress"));
        s.localInfo = info;
    }
    // The keys are worked out from the names just read; the stored title_alpha, artist_alpha and
    // album_alpha are not read back. This has to follow the reading of title, artists and album.
    computeSongRecordSortKeys(s);
    return s;
}

SongRecord songRecordFromSong(const Song &song, const std::optional<QString> &syncId)
{
    return SongRecord(song, std::nullopt, syncId);
}

bool isNotPlayed(const Song &song)
{
    return song.playCount < 1;
}

// --- albums --------------------------------------------------------------------------------

AlbumRecord AlbumRecord::fromAlbum(const Album &album, const std::optional<QString> &syncId)
{
    AlbumRecord r;
    static_cast<Album &>(r) = album;
    r._id = defaultRowKey(album.serverType, album.serverId, album.id);
    r.syncId = syncId;
    return r;
}

AlbumRecord AlbumRecord::fromRow(const SqlRow &row)
{
    AlbumRecord r;
    r.serverType = requiredText(row, QStringLiteral("server_type"));
    r.serverId = requiredText(row, QStringLiteral("server_id"));
    r.sectionId = requiredText(row, QStringLiteral("section_id"));
    // Rows are keyed with the server in the key, so the item id comes from its own column.
    r.id = requiredText(row, QStringLiteral("item_id"));
    r._id = optionalText(row, QStringLiteral("_id"))
                .value_or(defaultRowKey(r.serverType, r.serverId, r.id));
    r.title = requiredText(row, QStringLiteral("title"));
    r.artists = unwrapList(row.value(QStringLiteral("artist")));
    r.albumArtists = unwrapList(row.value(QStringLiteral("album_artist")));
    r.year = optionalInt(row, QStringLiteral("year"));
    // Has to be text but may be empty, as toRow writes empty text for an album without a cover;
    // such an album reads back with a set, empty id.
    r.coverArtId = requiredText(row, QStringLiteral("cover_art_id"));
    // An album's rating is a real, so 3.5 is kept, where a song's rating takes only integers.
    r.rating = optionalReal(row, QStringLiteral("rating")).value_or(0.0);
    r.starred = parseDateOrNull(row.value(QStringLiteral("starred")));
    r.duration = requiredInt(row, QStringLiteral("duration"));
    // An album without a stored time gets the moment of reading, so two readings of that row
    // differ, and toRow would then write that moment as its create_time.
    r.createdTime = parseDateOrNull(row.value(QStringLiteral("create_time"))).value_or(nowLocal());
    r.artistIds = unwrapList(row.value(QStringLiteral("artist_id")));
    r.albumArtistIds = unwrapList(row.value(QStringLiteral("album_artist_id")));
    r.songCount = requiredInt(row, QStringLiteral("song_count"));
    r.cachedCoverArtPath = optionalText(row, QStringLiteral("cached_cover_art_path"));
    r.cachedCoverArtMd5 = optionalText(row, QStringLiteral("cached_cover_art_md5"));
    r.syncId = optionalText(row, QStringLiteral("sync_id"));
    r.supportResume = readFlag(row, QStringLiteral("support_resume"));
    r.computeSortKeys();
    return r;
}

RowValues AlbumRecord::toRow() const
{
    return {
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_type"), serverType},
        {QStringLiteral("server_id"), serverId},
        {QStringLiteral("section_id"), sectionId},
        {QStringLiteral("item_id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("artist"), wrapList(artists)},
        {QStringLiteral("album_artist"), wrapListOrNull(albumArtists)},
        {QStringLiteral("year"), intOrNull(year)},
        // A cover id is required by the table; an album without one stores empty text.
        {QStringLiteral("cover_art_id"), coverArtId.value_or(QString())},
        {QStringLiteral("rating"), rating},
        {QStringLiteral("starred"), dateOrNull(starred)},
        {QStringLiteral("duration"), qlonglong(duration)},
        {QStringLiteral("create_time"), toDateText(createdTime)},
        {QStringLiteral("artist_id"), wrapList(artistIds)},
        {QStringLiteral("album_artist_id"), wrapListOrNull(albumArtistIds)},
        {QStringLiteral("song_count"), qlonglong(songCount)},
        {QStringLiteral("cached_cover_art_path"), textOrNull(cachedCoverArtPath)},
        {QStringLiteral("cached_cover_art_md5"), textOrNull(cachedCoverArtMd5)},
        {QStringLiteral("title_alpha"), textOrNull(titleAlpha)},
        {QStringLiteral("artist_alpha"), textOrNull(artistAlpha)},
        {QStringLiteral("sync_id"), textOrNull(syncId)},
        {QStringLiteral("support_resume"), supportResume ? 1 : 0},
    };
}

// --- artists -------------------------------------------------------------------------------

Artist artistFromRow(const SqlRow &row)
{
    // Fills the plain artist only: _id and sync_id belong to the record and are added by
    // ArtistRecord::fromRow. album_count is the one count that must be present; the song and play
    // counts may be NULL.
    Artist a;
    a.serverType = requiredText(row, QStringLiteral("server_type"));
    a.serverId = requiredText(row, QStringLiteral("server_id"));
    a.sectionId = requiredText(row, QStringLiteral("section_id"));
    a.itemId = requiredText(row, QStringLiteral("item_id"));
    a.name = requiredText(row, QStringLiteral("name"));
    a.biography = optionalText(row, QStringLiteral("biography"));
    a.albumCount = requiredInt(row, QStringLiteral("album_count"));
    a.songCount = optionalInt(row, QStringLiteral("song_count"));
    a.playCount = optionalInt(row, QStringLiteral("play_count"));
    a.rating = optionalInt(row, QStringLiteral("rating"));
    a.size = optionalReal(row, QStringLiteral("size"));
    a.artistImageUrl = optionalText(row, QStringLiteral("artist_image_url"));
    // The letter is stored under the name index_type; a NULL here makes the whole reading fail.
    a.indexLetter = requiredText(row, QStringLiteral("index_type"));
    a.playDate = parseDateOrNull(row.value(QStringLiteral("play_date")));
    a.starred = parseDateOrNull(row.value(QStringLiteral("starred")));
    return a;
}

ArtistRecord ArtistRecord::fromArtist(const Artist &artist, const std::optional<QString> &syncId)
{
    ArtistRecord r;
    static_cast<Artist &>(r) = artist;
    r._id = defaultRowKey(artist.serverType, artist.serverId, artist.itemId);
    r.syncId = syncId;
    return r;
}

ArtistRecord ArtistRecord::fromRow(const SqlRow &row)
{
    ArtistRecord r;
    static_cast<Artist &>(r) = artistFromRow(row);
    r._id = optionalText(row, QStringLiteral("_id"))
                .value_or(defaultRowKey(r.serverType, r.serverId, r.itemId));
    r.syncId = optionalText(row, QStringLiteral("sync_id"));
    return r;
}

RowValues ArtistRecord::toRow() const
{
    return {
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_type"), serverType},
        {QStringLiteral("server_id"), serverId},
        {QStringLiteral("section_id"), sectionId},
        {QStringLiteral("item_id"), itemId},
        {QStringLiteral("name"), name},
        {QStringLiteral("biography"), textOrNull(biography)},
        {QStringLiteral("album_count"), qlonglong(albumCount)},
        {QStringLiteral("song_count"), intOrNull(songCount)},
        {QStringLiteral("play_count"), intOrNull(playCount)},
        {QStringLiteral("rating"), intOrNull(rating)},
        {QStringLiteral("size"), size ? QVariant(*size) : QVariant()},
        {QStringLiteral("artist_image_url"), textOrNull(artistImageUrl)},
        {QStringLiteral("index_type"), indexLetter},
        {QStringLiteral("play_date"), dateOrNull(playDate)},
        {QStringLiteral("starred"), dateOrNull(starred)},
        {QStringLiteral("sync_id"), textOrNull(syncId)},
    };
}

// --- playlists -----------------------------------------------------------------------------

LocalPlaylistRecord LocalPlaylistRecord::fromRow(const SqlRow &row)
{
    return {
        requiredText(row, QStringLiteral("_id")), requiredInt(row, QStringLiteral("order_index"))};
}

PlaylistRecord PlaylistRecord::fromPlaylist(const Playlist &playlist)
{
    PlaylistRecord r;
    static_cast<Playlist &>(r) = playlist;
    r._id = defaultRowKey(playlist.serverType, playlist.serverId, playlist.itemId);
    return r;
}

PlaylistRecord PlaylistRecord::fromRow(const SqlRow &row)
{
    PlaylistRecord r;
    r.serverType = requiredText(row, QStringLiteral("server_type"));
    r.serverId = requiredText(row, QStringLiteral("server_id"));
    r.sectionId = requiredText(row, QStringLiteral("section_id"));
    r.itemId = requiredText(row, QStringLiteral("item_id"));
    // The key is always derived here and the row's _id is not read, unlike for songs, albums and
    // artists, so a stored key of another form would not come back.
    r._id = defaultRowKey(r.serverType, r.serverId, r.itemId);
    r.name = optionalText(row, QStringLiteral("name")).value_or(QString());
    r.coverArtId = optionalText(row, QStringLiteral("cover_art_id"));
    // This column is spelled songCount, not song_count as for albums; toRow uses the same
    // spelling.
    r.songCount = requiredInt(row, QStringLiteral("songCount"));
    r.duration = requiredInt(row, QStringLiteral("duration"));
    r.rules = optionalText(row, QStringLiteral("rules"));
    r.isPublic = readFlag(row, QStringLiteral("public"));
    r.comment = optionalText(row, QStringLiteral("comment"));
    r.owner = optionalText(row, QStringLiteral("owner")).value_or(QString());
    r.created = parseDateOrNull(row.value(QStringLiteral("create_time"))).value_or(nowLocal());
    r.updated = parseDateOrNull(row.value(QStringLiteral("update_time"))).value_or(nowLocal());
    r.syncId = optionalText(row, QStringLiteral("sync_id"));
    return r;
}

// An unset owner is written as empty text, so after a round trip it is set but empty. Both times
// are written without a NULL case.
RowValues PlaylistRecord::toRow() const
{
    return {
        // Keyed with the server in the key, like songs: two servers may share item ids.
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_type"), serverType},
        {QStringLiteral("server_id"), serverId},
        {QStringLiteral("section_id"), sectionId},
        {QStringLiteral("item_id"), itemId},
        {QStringLiteral("name"), name},
        {QStringLiteral("cover_art_id"), textOrNull(coverArtId)},
        {QStringLiteral("songCount"), qlonglong(songCount)},
        {QStringLiteral("duration"), qlonglong(duration)},
        {QStringLiteral("rules"), textOrNull(rules)},
        {QStringLiteral("public"), isPublic ? 1 : 0},
        {QStringLiteral("comment"), textOrNull(comment)},
        {QStringLiteral("owner"), owner.value_or(QString())},
        {QStringLiteral("create_time"), toDateText(created)},
        {QStringLiteral("update_time"), toDateText(updated)},
        {QStringLiteral("sync_id"), textOrNull(syncId)},
    };
}

// Puts the lower local index first and, between equal ones, the newer creation time. It answers
// false for two equal playlists, as a sort requires of its comparison.
bool comparePlaylistOrder(const PlaylistRecord &a, const PlaylistRecord &b)
{
    // A playlist without a local order counts as index 0: beside others at 1 and 2 it comes first,
    // and several without one fall to the comparison of creation times.
    const qint64 ia = a.localOrder ? a.localOrder->orderIndex : 0;
    const qint64 ib = b.localOrder ? b.localOrder->orderIndex : 0;
    if (ia != ib)
        return ia < ib;
    return a.created > b.created;
}

// Writes no _id, unlike the other rows here; the playlist and song ids name what the row ties
// together, and remove_id is what songRecordFromRow reads into a song's removeId when a query
// selects it.
RowValues PlaylistSongRelation::toRow() const
{
    return {
        {QStringLiteral("song_list_id"), songListId},
        {QStringLiteral("song_list_name"), songListName},
        {QStringLiteral("song_id"), songId},
        {QStringLiteral("song_title"), songTitle},
        {QStringLiteral("list_index"), qlonglong(listIndex)},
        {QStringLiteral("remove_id"), removeId},
    };
}

// --- folders -------------------------------------------------------------------------------

Folder Folder::fromRow(const SqlRow &row)
{
    // Both the key and the path have to be in the row: no key is derived, as the row has no
    // item_id to make one from.
    Folder f;
    f._id = requiredText(row, QStringLiteral("_id"));
    f.serverId = requiredText(row, QStringLiteral("server_id"));
    f.serverType = requiredText(row, QStringLiteral("server_type"));
    f.sectionId = requiredText(row, QStringLiteral("section_id"));
    f.folderName = requiredText(row, QStringLiteral("folder_name"));
    // Taken from the row as stored, not recomputed from the name as the sort keys of songs are.
    f.folderNameAlpha = optionalText(row, QStringLiteral("folder_name_alpha"));
    f.folderPath = requiredText(row, QStringLiteral("folder_path"));
    f.parentId = optionalText(row, QStringLiteral("parent_id"));
    return f;
}

RowValues Folder::toRow() const
{
    return {
        {QStringLiteral("_id"), _id},
        {QStringLiteral("server_id"), serverId},
        {QStringLiteral("server_type"), serverType},
        {QStringLiteral("section_id"), sectionId},
        {QStringLiteral("folder_name"), folderName},
        {QStringLiteral("folder_name_alpha"), textOrNull(folderNameAlpha)},
        {QStringLiteral("folder_path"), folderPath},
        {QStringLiteral("parent_id"), textOrNull(parentId)},
    };
}
