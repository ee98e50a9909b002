#pragma once

#include "playback/audio_info.h"
#include "service/model/song_record.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Stored songs "s0".."s<n-1>" of one Navidrome server and their queue items.
inline SongRecord songRecord(int n, const QString &suffix = QStringLiteral("flac"))
{
    Song song;
    song.setOrigin(MusicServerType::navidrome, QStringLiteral("srv"));
    song.id = QStringLiteral("s%1").arg(n);
    song.title = QStringLiteral("Song %1").arg(n);
    song.album = QStringLiteral("Album");
    song.albumId = QStringLiteral("al1");
    song.artists = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    song.duration = 200;
    song.suffix = suffix;
    return SongRecord(song);
}

inline QList<SongRecord> songRecords(int count)
{
    QList<SongRecord> songs;
    for (int i = 0; i < count; ++i)
        songs << songRecord(i);
    return songs;
}

inline QList<AudioInfo> audioItems(int count)
{
    QList<AudioInfo> items;
    for (const SongRecord &song : songRecords(count))
        items << AudioInfo::fromSong(song);
    return items;
}

// The server-side ids of items, in order ("s3,s4,s0").
inline QString itemIds(const QList<AudioInfo> &items)
{
    QStringList ids;
    for (const AudioInfo &item : items)
        ids << item.itemId;
    return ids.join(QLatin1Char(','));
}

// A file's bytes; empty when it cannot be read.
inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
