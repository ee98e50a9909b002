#include "store/song_queries.h"

#include "store/library_database.h"
#include "store/library_store.h"
#include "store/list_clauses.h"

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kEscape = QStringLiteral(" escape '\\'");

QString limitText(qint64 page, qint64 pageSize)
{
    if (pageSize <= 0)
        return {};
    return QStringLiteral(" limit %1 offset %2")
        .arg(pageSize)
        .arg(pageSize * std::max<qint64>(page - 1, 0));
}

QString marks(qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
    return text;
}

QList<QStringList> chunks(const QStringList &ids)
{
    QList<QStringList> parts;
    for (qsizetype i = 0; i < ids.size(); i += kMaxIdsPerStatement)
        parts.append(ids.mid(i, kMaxIdsPerStatement));
    return parts;
}

void addSection(QString &sql, QVariantList &params, const QString &column,
    const std::optional<QString> &sectionId)
{
    if (sectionId) {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
        params << *sectionId;
    }
}

struct PageRows
{
    QList<SqlRow> rows;
    qint64 total = 0;
};

// Rows and count in one job: one round trip to the database thread, one consistent answer.
QCoro::Task<PageRows> pageRows(
    std::shared_ptr<Database> db, QString rowsSql, QString countSql, QVariantList params)
{
    auto job = [rowsSql, countSql, params](DatabaseConnection &c) {
        PageRows result;
        result.rows = c.query(rowsSql, params);
        const QList<SqlRow> count = c.query(countSql, params);
        result.total = count.isEmpty() ? 0 : count.first().value(0).toLongLong();
        return result;
    };
    co_return co_await db->run(job);
}

QList<SongRecord> songsOf(const QList<SqlRow> &rows)
{
    QList<SongRecord> songs;
    songs.reserve(rows.size());
    for (const SqlRow &row : rows)
        songs.append(songRecordFromRow(row));
    return songs;
}

QList<AlbumRecord> albumsOf(const QList<SqlRow> &rows)
{
    QList<AlbumRecord> albums;
    for (const SqlRow &row : rows)
        albums.append(AlbumRecord::fromRow(row));
    return albums;
}

QList<ArtistRecord> artistsOf(const QList<SqlRow> &rows)
{
    QList<ArtistRecord> artists;
    for (const SqlRow &row : rows)
        artists.append(ArtistRecord::fromRow(row));
    return artists;
}

const QString &songJoin()
{
    static const QString text = QStringLiteral("select a.*, ")
        + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from song a left join local_song b on a._id = b._id");
    return text;
}

QCoro::Task<QList<AlbumRecord>> playedAlbums(
    QString aggregate, QString column, std::optional<QString> sectionId, QString serverId)
{
    auto db = albumDao().database();
    QString inner = QStringLiteral("SELECT album_id, server_id, MAX(") + column
        + QStringLiteral(") as ") + aggregate
        + QStringLiteral(" FROM song WHERE last_play_time is not null and server_id = ?");
    QVariantList params{serverId};
    addSection(inner, params, QStringLiteral("section_id"), sectionId);
    inner += QStringLiteral(" GROUP BY album_id ORDER BY ") + aggregate
        + QStringLiteral(" DESC LIMIT 0, 20");
    const QString sql = QStringLiteral("SELECT a.* FROM album a INNER JOIN (") + inner
        + QStringLiteral(") s ON a.item_id = s.album_id and a.server_id = s.server_id ORDER BY s.")
        + aggregate + QStringLiteral(" DESC");
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return albumsOf(rows);
}

} // namespace

QCoro::Task<PagedResult<SongRecord>> querySongPage(QList<ListFilter> filters, qint64 page,
    qint64 pageSize, QList<SortType> sortTypes, MusicServerType scale)
{
    auto db = requireLibraryDatabase();
    const std::optional<SqlClause> clause = songFilterClause(filters, scale);
    const QString where = clause ? QStringLiteral(" where ") + clause->first : QString();
    const QVariantList params = clause ? clause->second : QVariantList();
    const QString rowsSql = songJoin() + where + QStringLiteral(" order by ")
        + songOrder(sortTypes, QStringLiteral("a")) + limitText(page, pageSize);
    const QString countSql = QStringLiteral("select count(*) count from song a") + where;
    const PageRows rows = co_await pageRows(db, rowsSql, countSql, params);
    co_return PagedResult<SongRecord>{songsOf(rows.rows), rows.total, page, pageSize};
}

QCoro::Task<PagedResult<SongRecord>> queryPlaylistSongPage(qint64 page,
    std::optional<QString> sectionId, QString serverId, qint64 pageSize, QString playlistId,
    SortType sortType)
{
    auto db = requireLibraryDatabase();
    QString order;
    if (sortType == SortType::addTimeAsc)
        order = QStringLiteral("b.list_index");
    else if (sortType == SortType::addTimeDesc)
        order = QStringLiteral("b.list_index desc");
    else
        order = songOrderTerm(sortType, QStringLiteral("a"));
    QString condition
        = QStringLiteral(" where a._id = b.song_id and b.song_list_id = ? and a.server_id = ?");
    QVariantList params{playlistId, serverId};
    addSection(condition, params, QStringLiteral("a.section_id"), sectionId);
    const QString rowsSql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("c"))
        + QStringLiteral(", b.song_list_id, b.remove_id from song a, song_list_relation b left "
                         "join local_song c on a._id = c._id")
        + condition + QStringLiteral(" order by ") + order + limitText(page, pageSize);
    const QString countSql
        = QStringLiteral("select count(*) count from song a, song_list_relation b") + condition;
    const PageRows rows = co_await pageRows(db, rowsSql, countSql, params);
    co_return PagedResult<SongRecord>{songsOf(rows.rows), rows.total, page, pageSize};
}

QCoro::Task<PagedResult<AlbumRecord>> queryAlbumPage(QList<ListFilter> filters, qint64 page,
    qint64 pageSize, QList<SortType> sortTypes, MusicServerType scale)
{
    auto db = albumDao().database();
    const std::optional<SqlClause> clause = albumFilterClause(filters, scale);
    const QString where = clause ? QStringLiteral(" WHERE ") + clause->first : QString();
    const QVariantList params = clause ? clause->second : QVariantList();
    const QString rowsSql = QStringLiteral("SELECT * FROM album") + where
        + QStringLiteral(" ORDER BY ") + albumOrder(sortTypes) + limitText(page, pageSize);
    const QString countSql = QStringLiteral("SELECT COUNT(*) as count FROM album") + where;
    const PageRows rows = co_await pageRows(db, rowsSql, countSql, params);
    co_return PagedResult<AlbumRecord>{albumsOf(rows.rows), rows.total, page, pageSize};
}

QCoro::Task<QList<AlbumRecord>> mostPlayedAlbums(std::optional<QString> sectionId, QString serverId)
{
    const QString aggregate = QStringLiteral("playCount");
    const QString column = QStringLiteral("play_count");
    co_return co_await playedAlbums(aggregate, column, sectionId, serverId);
}

QCoro::Task<QList<AlbumRecord>> recentlyPlayedAlbums(
    std::optional<QString> sectionId, QString serverId)
{
    const QString aggregate = QStringLiteral("lastPlayTime");
    const QString column = QStringLiteral("last_play_time");
    co_return co_await playedAlbums(aggregate, column, sectionId, serverId);
}

QCoro::Task<QList<ArtistRecord>> queryArtists(QList<ListFilter> filters, MusicServerType scale)
{
    auto db = requireLibraryDatabase();
    const std::optional<SqlClause> clause = artistFilterClause(filters, scale);
    const QString sql = QStringLiteral("SELECT * FROM artist")
        + (clause ? QStringLiteral(" WHERE ") + clause->first : QString())
        + QStringLiteral(" ORDER BY index_type, name");
    const QVariantList params = clause ? clause->second : QVariantList();
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return artistsOf(rows);
}

QCoro::Task<QList<SongRecord>> searchStoredSongs(
    QString keyword, std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    const QString p = containsPattern(keyword);
    QString sql = songJoin()
        + QStringLiteral(" where (a.title like ?%1 or a.artist like ?%1 or a.album like ?%1) and "
                         "a.server_id = ?")
              .arg(kEscape);
    QVariantList params{p, p, p, serverId};
    addSection(sql, params, QStringLiteral("a.section_id"), sectionId);
    sql += QStringLiteral(" order by a.create_time desc");
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return songsOf(rows);
}

QCoro::Task<PagedResult<AlbumRecord>> searchStoredAlbums(
    QString keyword, std::optional<QString> sectionId, QString serverId)
{
    auto db = albumDao().database();
    const QString p = containsPattern(keyword);
    QString condition
        = QStringLiteral(" WHERE (title LIKE ?%1 OR artist LIKE ?%1) and server_id = ?")
              .arg(kEscape);
    QVariantList params{p, p, serverId};
    addSection(condition, params, QStringLiteral("section_id"), sectionId);
    const QString rowsSql = QStringLiteral("SELECT * FROM album") + condition;
    const QString countSql = QStringLiteral("SELECT COUNT(*) as count FROM album") + condition;
    const PageRows rows = co_await pageRows(db, rowsSql, countSql, params);
    co_return PagedResult<AlbumRecord>{albumsOf(rows.rows), rows.total, 1, 20};
}

QCoro::Task<QList<ArtistRecord>> searchStoredArtists(
    QString keyword, std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString sql = QStringLiteral("SELECT * FROM artist WHERE name like ?") + kEscape
        + QStringLiteral(" and server_id = ?");
    QVariantList params{containsPattern(keyword), serverId};
    addSection(sql, params, QStringLiteral("section_id"), sectionId);
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return artistsOf(rows);
}

// --- local rows ----------------------------------------------------------------------------

QCoro::Task<QList<LocalSongInfo>> localSongInfosByIds(QStringList ids)
{
    auto db = requireLibraryDatabase();
    auto job = [ids](DatabaseConnection &c) {
        QList<LocalSongInfo> infos;
        for (const QStringList &part : chunks(ids)) {
            QVariantList params;
            for (const QString &id : part)
                params << id;
            for (const SqlRow &row :
                c.query(QStringLiteral("SELECT * FROM local_song WHERE _id IN (%1)")
                            .arg(marks(part.size())),
                    params))
                infos << localSongInfoFromRow(row);
        }
        return infos;
    };
    co_return co_await db->run(job);
}

QCoro::Task<qint64> deleteLocalSongInfos(QStringList ids)
{
    auto db = requireLibraryDatabase();
    auto job = [ids](DatabaseConnection &c) {
        qint64 total = 0;
        for (const QStringList &part : chunks(ids)) {
            QVariantList params;
            for (const QString &id : part)
                params << id;
            total += c.execute(QStringLiteral("DELETE FROM local_song WHERE _id IN (%1)")
                                   .arg(marks(part.size())),
                          params)
                         .changes;
        }
        return total;
    };
    co_return co_await db->transaction(job);
}

QCoro::Task<QList<SongRecord>> songsWithCachedFile(
    std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString sql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from song a, local_song b where a._id = b._id and b.cached_file_path "
                         "is not null and a.server_id = ?");
    QVariantList params{serverId};
    addSection(sql, params, QStringLiteral("a.section_id"), sectionId);
    sql += QStringLiteral(" order by a.create_time desc");
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return songsOf(rows);
}

QCoro::Task<QList<SongRecord>> songsRecommendedOn(
    QString stamp, std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString sql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(
            " from song a, local_song b where b.recommend_date = ? and a.server_id = ?");
    QVariantList params{stamp, serverId};
    addSection(sql, params, QStringLiteral("a.section_id"), sectionId);
    sql += QStringLiteral(" and a._id = b._id");
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return songsOf(rows);
}

QCoro::Task<qint64> clearRecommendDates(std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString inner = QStringLiteral("SELECT _id FROM song WHERE server_id = ?");
    QVariantList params{serverId};
    addSection(inner, params, QStringLiteral("section_id"), sectionId);
    const QString sql = QStringLiteral("UPDATE local_song SET recommend_date = null WHERE _id in (")
        + inner + QLatin1Char(')');
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes;
}

// --- folders -------------------------------------------------------------------------------

QCoro::Task<QList<SongRecord>> folderSongs(
    QString folderId, QList<ListFilter> filters, SortType sortType)
{
    auto db = requireLibraryDatabase();
    QString sql = songJoin() + QStringLiteral(" where a.folder_id = ?");
    QVariantList params{folderId};
    if (const auto keyword = findFilter(filters, FilterType::keyword)) {
        const QString p = containsPattern(keyword->text().value_or(QString()).toLower());
        sql += QStringLiteral(" AND (LOWER(a.title) like ?%1 OR LOWER(a.artist) like ?%1 OR "
                              "LOWER(a.album) like ?%1)")
                   .arg(kEscape);
        params << p << p << p;
    }
    sql += QStringLiteral(" order by ") + songOrderTerm(sortType, QStringLiteral("a"));
    const QList<SqlRow> rows = co_await db->query(sql, params);
    co_return songsOf(rows);
}

QCoro::Task<std::optional<Folder>> folderById(QString id)
{
    auto db = requireLibraryDatabase();
    const QString sql = QStringLiteral("SELECT * FROM folder WHERE _id = ?");
    const QVariantList params{id};
    const std::optional<SqlRow> row = co_await db->queryFirst(sql, params);
    if (!row)
        co_return std::nullopt;
    co_return Folder::fromRow(*row);
}

QCoro::Task<QList<Folder>> foldersUnder(QList<ListFilter> filters)
{
    auto db = requireLibraryDatabase();
    QString sql;
    QVariantList params;
    if (const auto folder = findFilter(filters, FilterType::folder)) {
        sql = QStringLiteral("SELECT * FROM folder WHERE parent_id = ?");
        params << folder->text().value_or(QString());
        if (const auto keyword = findFilter(filters, FilterType::keyword)) {
            // Lower-cased here: SQLite's LOWER only folds A to Z.
            sql += QStringLiteral(" AND LOWER(folder_name) LIKE ?") + kEscape;
            params << containsPattern(keyword->text().value_or(QString()).toLower());
        }
    } else {
        sql = QStringLiteral("SELECT * FROM folder WHERE parent_id is null");
    }
    sql += QStringLiteral(" ORDER BY folder_name_alpha");
    const QList<SqlRow> rows = co_await db->query(sql, params);
    QList<Folder> folders;
    for (const SqlRow &row : rows)
        folders << Folder::fromRow(row);
    co_return folders;
}
