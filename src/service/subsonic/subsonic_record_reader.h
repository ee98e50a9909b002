#pragma once

#include "service/model/entities.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The records of a Subsonic XML answer (a search3 page, a getPlaylist answer) read in one pass
// over its bytes, without building the answer's tree first: the records are the children of the
// answer's payload element (the first element in "subsonic-response"). Songs go straight from
// the element's attributes into `Song`; albums and artists, which a page holds few of, through
// their XmlElement readers. Every value reads as the tree readers read it (subsonic_readers.h).
class SubsonicRecordReader
{
public:
    struct Records
    {
        QList<Song> songs;
        QList<Album> albums;
        QList<Artist> artists;
    };

    // `songName` names the song records ("song" in search3, "entry" in a playlist); album and
    // artist records are read only when `withAlbumsAndArtists`.
    SubsonicRecordReader(QString serverId, QString songName, bool withAlbumsAndArtists);

    // The records of a whole answer; none when the text is not well-formed XML or nests deeper
    // than XmlElement::maximumDepth (the message, the one XmlElement::parse gives, goes to
    // `error`). A value the readers refuse throws their ModelReadError, once the whole text has
    // been found well-formed.
    std::optional<Records> read(const QByteArray &body, QString *error) const;

private:
    QString m_serverId;
    QString m_songName;
    bool m_withAlbumsAndArtists;
};
