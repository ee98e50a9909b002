#pragma once

#include "service/model/song_record.h"
#include "store/song_filters.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What speaks for keeping one copy of a duplicated song, in the order the tags are listed.
enum class DuplicateTag { maxBitrate, earliestReleaseDate, loved, inPlaylist, sameAlbumName };

int duplicateTagWeight(DuplicateTag tag);
// The tag's text; `playlistCount` fills in the playlist tag.
QString duplicateTagLabel(DuplicateTag tag, qint64 playlistCount);

// One copy as the detail page shows it.
struct DuplicateItem
{
    QString rowId; // the song's row key
    QString itemId; // the song's id on the server
    QString title;
    QString album;
    qint64 playlistCount = 0;
    std::optional<QString> path;
    bool canDelete = false;
    std::optional<QDateTime> createTime;
    QList<DuplicateTag> tags;
    bool operator==(const DuplicateItem &) const = default;
};

// The copies with their tags, ordered by the weight of their tags (heaviest first; equal
// weights keep the input order). `playlistCounts` maps a row key to its playlist count.
QList<DuplicateItem> duplicateItemsOf(
    const QList<SongRecord> &songs, const QHash<QString, qint64> &playlistCounts);

// The shell command that deletes the file at `path`, quoted so that the shell takes the path
// as one literal word: none without a path and for a path with a line break (which a pasted
// command would run as two).
std::optional<QString> duplicateDeleteCommand(const std::optional<QString> &path);

// A command split for drawing: the part that differs from the other commands in the middle.
struct CommandHighlight
{
    QString head;
    QString marked; // drawn in the highlight colour; may be empty
    QString tail;
    bool operator==(const CommandHighlight &) const = default;
};
// Splits every command (an empty text for an item without one) at the longest start and end
// that all of them share.
QList<CommandHighlight> highlightCommands(const QStringList &commands);

// The number of songs per album id over every song of the groups.
QHash<QString, qint64> albumCountsOf(const QList<SongNameGroup> &groups);
// A group's albums with their counts, most songs first, at most five, one per line.
QString albumSummaryOf(const SongNameGroup &group, const QHash<QString, qint64> &albumCounts);
// The badge of a group of `count` songs.
QString groupBadgeText(qsizetype count);
