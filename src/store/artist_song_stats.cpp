#include "store/artist_song_stats.h"

#include "store/database_connection.h"
#include "store/library_database.h"
#include "store/song_filters.h"
#include "store/tables/row_columns.h"

#include <QSet>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kGroupSql = QStringLiteral(
    "select artist_id, album_artist_id, count(*) from song where server_id = ? and "
    "section_id = ? group by artist_id, album_artist_id");

// The ids of a song's artist and album-artist lists, each once.
QStringList idsOfLists(const QVariant &artists, const QVariant &albumArtists)
{
    QStringList ids = unwrapList(artists);
    for (const QString &id : unwrapList(albumArtists))
        if (!ids.contains(id))
            ids << id;
    ids.removeAll(QString());
    return ids;
}

QHash<QString, ArtistSongStats> readStats(DatabaseConnection &c, const QString &serverId,
    const QString &sectionId, const QStringList &artistIds, bool withDuplicates)
{
    QHash<QString, ArtistSongStats> stats;
    const QSet<QString> wanted(artistIds.begin(), artistIds.end());
    for (const QString &id : artistIds)
        stats.insert(id, ArtistSongStats{});
    if (wanted.isEmpty())
        return stats;
    // The songs grouped by their two id lists: far fewer groups than songs, kept until a
    // song row changes.
    const QVariantList params{serverId, sectionId};
    const QString key = QChar(0x1e) + DatabaseConnection::statementKey(kGroupSql, params);
    std::optional<QVariantList> groups = c.keptValues(key);
    if (!groups) {
        QVariantList values;
        for (const SqlRow &row : c.query(kGroupSql, params))
            values << row.value(0) << row.value(1) << row.value(2);
        c.keepValues(key, values, kGroupSql);
        groups = std::move(values);
    }
    QStringList artistLists; // the artist-id texts of the groups that name a wanted artist
    for (qsizetype i = 0; i + 2 < groups->size(); i += 3) {
        bool named = false;
        for (const QString &id : idsOfLists(groups->at(i), groups->at(i + 1))) {
            if (!wanted.contains(id))
                continue;
            stats[id].songCount += groups->at(i + 2).toLongLong();
            named = true;
        }
        if (named && !artistLists.contains(groups->at(i).toString()))
            artistLists << groups->at(i).toString();
    }
    if (!withDuplicates || artistLists.isEmpty())
        return stats;
    // The titles of the wanted artists' songs only, a bounded number of texts at a time.
    QHash<QString, QSet<QString>> titlesOf;
    constexpr qsizetype kChunk = 400;
    for (qsizetype from = 0; from < artistLists.size(); from += kChunk) {
        const QStringList chunk = artistLists.mid(from, kChunk);
        QString sql = QStringLiteral("select artist_id, album_artist_id, title from song where "
                                     "server_id = ? and section_id = ? and artist_id in (");
        QVariantList values{serverId, sectionId};
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
            values << chunk.at(i);
        }
        sql += QLatin1Char(')');
        for (const SqlRow &row : c.query(sql, values)) {
            const QString name = normalizedSongName(row.value(2).toString());
            for (const QString &id : idsOfLists(row.value(0), row.value(1))) {
                if (!wanted.contains(id))
                    continue;
                QSet<QString> &seen = titlesOf[id];
                if (seen.contains(name))
                    stats[id].hasDuplicates = true;
                else
                    seen.insert(name);
            }
        }
    }
    return stats;
}

} // namespace

QCoro::Task<QHash<QString, ArtistSongStats>> storedArtistSongStats(
    QString serverId, QString sectionId, QStringList artistIds, bool withDuplicates)
{
    auto db = requireLibraryDatabase();
    auto job = [serverId, sectionId, artistIds, withDuplicates](DatabaseConnection &c) {
        return readStats(c, serverId, sectionId, artistIds, withDuplicates);
    };
    co_return co_await db->run(std::move(job));
}
