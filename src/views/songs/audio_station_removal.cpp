/*
 * Turns scattered places into one replacement of a continuous window: negative places are dropped,
 * the stored entries between the lowest and highest place are read, and a walk over the window
 * collects the songs to give back.
 */
#include "views/songs/audio_station_removal.h"

#include "store/tables/playlist_table.h"

#include <QHash>
#include <QSet>

#include <algorithm>

QCoro::Task<std::optional<PlaylistChange>> audioStationRemoval(
    QString playlistId, QString playlistKey, QList<qint64> places)
{
    places.removeIf([](qint64 place) { return place < 0; });
    if (places.isEmpty())
        co_return std::nullopt;
    const auto [low, high] = std::minmax_element(places.cbegin(), places.cend());
    const qint64 first = *low;
    const qint64 last = *high;
    const QList<PlaylistEntryItem> entries
        = co_await playlistEntriesInRange(playlistKey, first, last);
    QHash<qint64, QString> songAt;
    // Entries without a song id are left out here, so the walk below meets them as gaps and gives
    // up.
    for (const PlaylistEntryItem &entry : entries) {
        if (entry.itemId && !entry.itemId->isEmpty())
            songAt.insert(entry.removeId.toLongLong(), *entry.itemId);
    }
    const QSet<qint64> removed(places.cbegin(), places.cend());
    PlaylistChange change;
    change.playlistId = playlistId;
    // Places {2, 4} make the window 2 to 4: the song at 3 is given back and indexesToRemove is {2,
    // 3}, start and length. A gap ends the walk even at a place that was to be removed.
    for (qint64 place = first; place <= last; ++place) {
        const auto song = songAt.constFind(place);
        if (song == songAt.cend())
            co_return std::nullopt;
        if (!removed.contains(place))
            change.songIdsToAdd << *song;
    }
    change.indexesToRemove = {first, last - first + 1};
    co_return change;
}
