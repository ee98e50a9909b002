#pragma once

#include <QCoroTask>
#include <QString>

// The rows deleted per table when a server's data goes.
struct ServerCleanupCounts
{
    qint64 artists = 0;
    qint64 albums = 0;
    qint64 playlistRelations = 0;
    qint64 playlists = 0;
    qint64 downloadTasks = 0;
    qint64 folders = 0;
    qint64 songs = 0;
    bool operator==(const ServerCleanupCounts &) const = default;
};
// Every record of one server, in the order the selections need (relations before their
// playlists, download tasks before their songs), in ONE transaction: a failing step leaves the
// server's data whole instead of half deleted. Logs each count ("Database"). The local-only
// tables are kept.
QCoro::Task<ServerCleanupCounts> deleteServerData(QString serverId);
