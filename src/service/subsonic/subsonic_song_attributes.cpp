/*
 * Resolves the attribute names of a song element to numbered slots and reads stored values back by
 * name. One table drives the lookup, and the key found there indexes the value array, so an
 * unknown name reads as absent, just like a slot that was never filled.
 */
#include "service/subsonic/subsonic_song_attributes.h"

namespace {

struct SongAttributeName
{
    QStringView name;
    SubsonicSongAttributes::Key key;
};

// A key without a row here can be set but not read by name, as both lookups go through this table.
constexpr SongAttributeName kSongAttributeNames[] = {
    {u"id", SubsonicSongAttributes::id},
    {u"title", SubsonicSongAttributes::title},
    {u"album", SubsonicSongAttributes::album},
    {u"albumId", SubsonicSongAttributes::albumId},
    {u"parent", SubsonicSongAttributes::parent},
    {u"artist", SubsonicSongAttributes::artist},
    {u"artistId", SubsonicSongAttributes::artistId},
    {u"discNumber", SubsonicSongAttributes::discNumber},
    {u"track", SubsonicSongAttributes::track},
    {u"year", SubsonicSongAttributes::year},
    {u"coverArt", SubsonicSongAttributes::coverArt},
    {u"coverArtId", SubsonicSongAttributes::coverArtId},
    {u"size", SubsonicSongAttributes::size},
    {u"userRating", SubsonicSongAttributes::userRating},
    {u"contentType", SubsonicSongAttributes::contentType},
    {u"suffix", SubsonicSongAttributes::suffix},
    {u"starred", SubsonicSongAttributes::starred},
    {u"duration", SubsonicSongAttributes::duration},
    {u"bitRate", SubsonicSongAttributes::bitRate},
    {u"path", SubsonicSongAttributes::path},
    {u"playCount", SubsonicSongAttributes::playCount},
    {u"type", SubsonicSongAttributes::type},
    {u"created", SubsonicSongAttributes::created},
};

} // namespace

std::optional<SubsonicSongAttributes::Key> SubsonicSongAttributes::keyOf(QStringView name)
{
    for (const SongAttributeName &known : kSongAttributeNames) {
        // The match is exact and case-sensitive: "albumid" finds nothing.
        if (known.name.size() == name.size() && known.name == name)
            return known.key;
    }
    return std::nullopt;
}

std::optional<QString> SubsonicSongAttributes::attribute(QStringView name) const
{
    const std::optional<Key> key = keyOf(name);
    return key ? m_values[*key] : std::nullopt;
}

void SubsonicSongAttributes::clear()
{
    // set keeps a value already present, so a slot left filled would win over the next element's
    // value.
    for (std::optional<QString> &value : m_values)
        value.reset();
    artistCredits.clear();
}
