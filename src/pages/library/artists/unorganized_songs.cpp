/*
 * Groups songs by the number of parts in their paths and returns those from groups smaller than
 * the largest one.
 */
#include "pages/library/artists/unorganized_songs.h"

#include <QMap>

#include <utility>
#include <vector>

QList<SongRecord> findUnorganizedSongs(const QList<SongRecord> &songs)
{
    // Counts the whole list, including songs without a path that are dropped further down.
    if (songs.size() < 10)
        return {};
    // Depths in the order they first appear, with their songs in list order.
    std::vector<std::pair<qsizetype, QList<SongRecord>>> groups;
    for (const SongRecord &song : songs) {
        if (!song.path || song.path->trimmed().isEmpty())
            continue;
        QString path = *song.path;
        // Backslashes become slashes first, so paths of both styles are measured alike:
        // "C:\Music\a.mp3" and "C:/Music/a.mp3" both split into 3 parts.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qsizetype depth = path.split(QLatin1Char('/')).size();
        auto found = std::find_if(
            groups.begin(), groups.end(), [depth](const auto &g) { return g.first == depth; });
        if (found == groups.end())
            groups.emplace_back(depth, QList<SongRecord>{song});
        else
            found->second.append(song);
    }
    if (groups.size() < 2)
        return {};
    qsizetype largest = 0;
    for (const auto &group : groups)
        largest = std::max(largest, group.second.size());
    QList<SongRecord> result;
    for (const auto &group : groups) {
        // With groups of 6, 6 and 2 songs, only the 2 are returned; with 5 and 5, none are.
        if (group.second.size() < largest)
            result.append(group.second);
    }
    return result;
}
