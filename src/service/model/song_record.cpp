/*
 * Builds stored songs from plain ones and forms the row key that decides their equality and hash.
 */
#include "service/model/song_record.h"

QString defaultRowKey(const QString &serverType, const QString &serverId, const QString &itemId)
{
    return serverType % u'_' % serverId % u'_' % itemId;
}

SongRecord::SongRecord(const Song &song, const std::optional<QString> &rowKey,
    const std::optional<QString> &syncId_, const std::optional<QString> &folderId_,
    const std::optional<QString> &directUrl_)
    : Song(song)
    , _id(rowKey.value_or(defaultRowKey(song.serverType, song.serverId, song.id)))
    , syncId(syncId_)
    , folderId(folderId_)
    , directUrl(directUrl_)
{
}

// The base is constructed first, so the key is made from this record's own members, already
// filled; reading them through the `song` parameter would meet moved-from texts.
SongRecord::SongRecord(Song &&song, const std::optional<QString> &syncId_)
    : Song(std::move(song))
    , _id(defaultRowKey(serverType, serverId, id))
    , syncId(syncId_)
{
}

QString SongRecord::toString() const
{
    // The song's own text form names the class "Song"; keep the row key in front.
    return u"SongRecord{_id: " % _id % u", " % Song::toString().mid(5);
}
