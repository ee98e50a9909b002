/*
 * Empties seven tables of one server's rows inside a single database job and reports how many rows
 * went from each. The job fills the counts while its statements run; the coroutine gets them back
 * when the transaction is done and only then writes the log. The order of the statements matters,
 * since two of them find their rows through tables that later statements empty.
 */
#include "store/tables/server_data.h"

#include "core/log/app_logger.h"
#include "store/library_database.h"

QCoro::Task<ServerCleanupCounts> deleteServerData(QString serverId)
{
    auto db = requireLibraryDatabase();
    // The id is captured by value because the job is handed to the database and does not run in
    // this function's own flow.
    auto job = [serverId](DatabaseConnection &c) {
        const QVariantList params{serverId};
        // Runs one statement with the server id as its single bound value and gives the number of
        // rows it deleted. Each statement must therefore hold exactly one mark.
        auto run
            = [&](const char *sql) { return c.execute(QString::fromLatin1(sql), params).changes; };
        ServerCleanupCounts n;
        n.artists = run("DELETE FROM artist WHERE server_id = ?");
        n.albums = run("DELETE FROM album WHERE server_id = ?");
        // Relations and download tasks select through the tables emptied after them.
        n.playlistRelations = run("DELETE FROM song_list_relation WHERE song_list_id IN "
                                  "(SELECT _id FROM song_list WHERE server_id = ?)");
        n.playlists = run("DELETE FROM song_list WHERE server_id = ?");
        n.downloadTasks = run(
            "DELETE FROM download_task WHERE _id IN (SELECT _id FROM song WHERE server_id = ?)");
        n.folders = run("DELETE FROM folder WHERE server_id = ?");
        n.songs = run("DELETE FROM song WHERE server_id = ?");
        return n;
    };
    // A failing statement throws out of this await, so no counts are logged for a deletion that
    // did not take place.
    const ServerCleanupCounts counts = co_await db->transaction(job);
    const QString tag = QStringLiteral("Database");
    logInfo(tag, QStringLiteral("deleteArtistsOfServer: %1").arg(counts.artists));
    logInfo(tag, QStringLiteral("deleteAlbumsOfServer: %1").arg(counts.albums));
    logInfo(
        tag, QStringLiteral("deletePlaylistRelationsOfServer: %1").arg(counts.playlistRelations));
    logInfo(tag, QStringLiteral("deletePlaylistsOfServer: %1").arg(counts.playlists));
    logInfo(tag, QStringLiteral("deleteDownloadTasksOfServer: %1").arg(counts.downloadTasks));
    logInfo(tag, QStringLiteral("deleteFoldersOfServer: %1").arg(counts.folders));
    logInfo(tag, QStringLiteral("deleteSongsOfServer: %1").arg(counts.songs));
    co_return counts;
}
