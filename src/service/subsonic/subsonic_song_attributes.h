#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// The attributes of one Subsonic "song" or "entry" element that the song reader uses, as a
// stream reader collects them: one slot per known name, the rest left out. It answers
// `attribute` as an XmlElement does, so both go through one song reader.
class SubsonicSongAttributes
{
public:
    enum Key {
        id,
        title,
        album,
        albumId,
        parent,
        artist,
        artistId,
        discNumber,
        track,
        year,
        coverArt,
        coverArtId,
        size,
        userRating,
        contentType,
        suffix,
        starred,
        duration,
        bitRate,
        path,
        playCount,
        type,
        created,
        keyCount
    };

    // The slot of an attribute name, none for a name the song reader does not use.
    static std::optional<Key> keyOf(QStringView name);

    // The first value given for a key wins, as XmlElement::attribute answers the first one.
    void set(Key key, QString value)
    {
        if (!m_values[key])
            m_values[key] = std::move(value);
    }
    std::optional<QString> attribute(QStringView name) const;

    // The (name, id) of each "artists" child, in document order; a missing attribute is null.
    QList<std::pair<QString, QString>> artistCredits;

    void clear();

private:
    std::array<std::optional<QString>, keyCount> m_values;
};
