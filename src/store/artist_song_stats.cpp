#include "store/artist_song_stats.h"

#include "store/database_connection.h"
#include "store/library_database.h"
#include "store/song_filters.h"

#include <QSet>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

// The statement of a chunk of artists: "?" for each, after the server and section.
QString artistChunkSql(const char *head, qsizetype count, const char *tail = "")
{
    QString sql = QLatin1String(head);
    for (qsizetype i = 0; i < count; ++i)
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return sql + QLatin1Char(')') + QLatin1String(tail);
}

QHash<QString, ArtistSongStats> readStats(DatabaseConnection &c, const QString &serverId,
    const QString &sectionId, const QStringList &artistIds, bool withDuplicates)
{
    QHash<QString, ArtistSongStats> stats;
    for (const QString &id : artistIds)
        stats.insert(id, ArtistSongStats{});
    const QStringList wanted = stats.keys();
    // The artists of the songs name each song of an artist once, whether as an artist or an
    // album artist: the counts are ranges of its key, the titles those of the artists' songs.
    constexpr qsizetype kChunk = 400;
    for (qsizetype from = 0; from < wanted.size(); from += kChunk) {
        const QStringList chunk = wanted.mid(from, kChunk);
        QVariantList values{serverId, sectionId};
        for (const QString &id : chunk)
            values << id;
        const QString counts = artistChunkSql("select artist_id, count(*) from song_artist where "
                                              "server_id = ? and section_id = ? and artist_id in (",
            chunk.size(), " group by artist_id");
        for (const SqlRow &row : c.query(counts, values))
            stats[row.value(0).toString()].songCount = row.value(1).toLongLong();
        if (!withDuplicates)
            continue;
        const QString titles
            = artistChunkSql("select r.artist_id, s.title from song_artist r join song s "
                             "on s.rowid = r.song_rowid where r.server_id = ? and "
                             "r.section_id = ? and r.artist_id in (",
                chunk.size());
        QHash<QString, QSet<QString>> titlesOf;
        for (const SqlRow &row : c.query(titles, values)) {
            const QString id = row.value(0).toString();
            ArtistSongStats &stat = stats[id];
            if (stat.hasDuplicates)
                continue;
            QSet<QString> &seen = titlesOf[id];
            const QString name = normalizedSongName(row.value(1).toString());
            if (seen.contains(name))
                stat.hasDuplicates = true;
            else
                seen.insert(name);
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
