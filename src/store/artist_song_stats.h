#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

// What the artists list shows beside an artist, from the stored songs of one server and
// section: how many songs name the artist (as an artist or an album artist) and whether two of
// them share a title once bracketed parts, white space and case are set aside.
struct ArtistSongStats
{
    qint64 songCount = 0;
    bool hasDuplicates = false;
    bool operator==(const ArtistSongStats &) const = default;
};

// The stats of these artists (every id gets an entry, 0 songs when none names it), read from the
// artists of the songs ("song_artist"): the counts and titles of these artists' songs only.
QCoro::Task<QHash<QString, ArtistSongStats>> storedArtistSongStats(
    QString serverId, QString sectionId, QStringList artistIds, bool withDuplicates = true);
