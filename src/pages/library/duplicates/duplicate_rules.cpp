/*
 * Works out what the duplicate pages show, in functions that keep no state of their own. One part
 * compares the copies of a song, tags them and sorts them by the sum of their tag weights. Another
 * builds a quoted delete command per path and splits a set of commands into shared and differing
 * text. The rest counts songs per album over all groups and turns those counts into a group's
 * summary; the counts have to be made first, as the summary looks its numbers up in them.
 */
#include "pages/library/duplicates/duplicate_rules.h"

#include <QCoreApplication>

#include <algorithm>

// Weights add up over a copy's tags: a starred copy in a playlist has 2 + 1 = 3 and goes before
// one whose single tag is the highest bit rate, with 2.
int duplicateTagWeight(DuplicateTag tag)
{
    switch (tag) {
    case DuplicateTag::maxBitrate:
    case DuplicateTag::loved:
    case DuplicateTag::sameAlbumName:
        return 2;
    case DuplicateTag::earliestReleaseDate:
    case DuplicateTag::inPlaylist:
        return 1;
    }
    // Reached only by a value outside the enum. Leaving out a default label lets the compiler warn
    // when a new tag has no case.
    return 0;
}

QString duplicateTagLabel(DuplicateTag tag, qint64 playlistCount)
{
    switch (tag) {
    case DuplicateTag::maxBitrate:
        return QCoreApplication::translate("DuplicateDetailPage", "Higher bitrate");
    case DuplicateTag::earliestReleaseDate:
        return QCoreApplication::translate("DuplicateDetailPage", "Earlier release date");
    case DuplicateTag::loved:
        return QCoreApplication::translate("DuplicateDetailPage", "Starred");
    case DuplicateTag::inPlaylist:
        // The count replaces %n and also selects the plural form of the translation.
        return QCoreApplication::translate(
            "DuplicateDetailPage", "Added to %n playlists", nullptr, int(playlistCount));
    case DuplicateTag::sameAlbumName:
        return QCoreApplication::translate("DuplicateDetailPage", "Same as album name");
    }
    return QString();
}

QList<DuplicateItem> duplicateItemsOf(
    const QList<SongRecord> &songs, const QHash<QString, qint64> &playlistCounts)
{
    // The first song with the highest bit rate, and how many share that rate.
    qsizetype topRate = -1;
    int topRateCount = 0;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        // The test for -1 comes first because there is no song to compare with yet. A higher rate
        // restarts the count: 256, 320, 320 ends with topRate 1 and a count of 2, so no copy gets
        // the tag.
        if (topRate < 0 || songs[i].bitRate > songs[topRate].bitRate) {
            topRate = i;
            topRateCount = 1;
        } else if (songs[i].bitRate == songs[topRate].bitRate) {
            ++topRateCount;
        }
    }
    // The first song with the lowest known year, and how many share that year.
    qsizetype earliest = -1;
    int earliestCount = 0;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const std::optional<qint64> year = songs[i].year;
        // A year of 0 counts as unknown; compared like the others, it would win as the earliest.
        if (!year || *year == 0)
            continue;
        // songs[earliest].year can be read without a check, because a song without a year never
        // becomes earliest. Years 1999, none, 1999 give a count of 2 and therefore no tag.
        if (earliest < 0 || *year < *songs[earliest].year) {
            earliest = i;
            earliestCount = 1;
        } else if (*year == *songs[earliest].year) {
            ++earliestCount;
        }
    }
    QList<DuplicateItem> items;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        const SongRecord &s = songs[i];
        DuplicateItem item;
        item.rowId = s._id;
        item.itemId = s.id;
        item.title = s.title;
        item.album = s.album;
        // A song missing from the map counts as being in no playlist and gets no playlist tag.
        item.playlistCount = playlistCounts.value(s._id, 0);
        item.path = s.path;
        item.canDelete = s.canDelete;
        item.createTime = s.createTime;
        // The tag needs a sole holder, since a rate shared by several copies does not speak for
        // one of them.
        if (i == topRate && topRateCount == 1)
            item.tags << DuplicateTag::maxBitrate;
        if (s.starred)
            item.tags << DuplicateTag::loved;
        if (s.title == s.album)
            item.tags << DuplicateTag::sameAlbumName;
        if (i == earliest && earliestCount == 1)
            item.tags << DuplicateTag::earliestReleaseDate;
        if (item.playlistCount > 0)
            item.tags << DuplicateTag::inPlaylist;
        items << item;
    }
    const auto weight = [](const DuplicateItem &item) {
        int sum = 0;
        for (const DuplicateTag tag : item.tags)
            sum += duplicateTagWeight(tag);
        return sum;
    };
    std::stable_sort(items.begin(), items.end(),
        [&](const DuplicateItem &a, const DuplicateItem &b) { return weight(a) > weight(b); });
    return items;
}

std::optional<QString> duplicateDeleteCommand(const std::optional<QString> &path)
{
    if (!path || path->contains(QLatin1Char('\n')) || path->contains(QLatin1Char('\r')))
        return std::nullopt;
    // Inside single quotes the shell expands nothing; a quote of the path closes the quoting,
    // is written escaped, and opens it again.
    QString quoted = *path;
    // The path it's.mp3 ends up as 'it'\''s.mp3' in the command.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // The -- ends the options, so a path that starts with a dash is still taken as a file name.
    return QStringLiteral("rm -f -- '") + quoted + QLatin1Char('\'');
}

// Two scans, one from the start and one from the end, count the characters that all commands
// share. For rm -f -- '/a/x.mp3' and rm -f -- '/b/x.mp3' the marked parts are a and b, and the
// tail of both is /x.mp3'.
QList<CommandHighlight> highlightCommands(const QStringList &commands)
{
    QList<CommandHighlight> parts;
    if (commands.isEmpty())
        return parts;
    // The shortest text bounds both scans, which keeps every at() in range. One empty text makes
    // it 0, so nothing is shared and the other commands are marked whole.
    qsizetype shortest = commands.first().size();
    for (const QString &c : commands)
        shortest = std::min(shortest, c.size());
    qsizetype prefix = 0;
    while (prefix < shortest) {
        const QChar c = commands.first().at(prefix);
        if (!std::all_of(commands.cbegin(), commands.cend(),
                [&](const QString &t) { return t.at(prefix) == c; }))
            break;
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shortest) {
        const QString &first = commands.first();
        const QChar c = first.at(first.size() - 1 - suffix);
        if (!std::all_of(commands.cbegin(), commands.cend(),
                [&](const QString &t) { return t.at(t.size() - 1 - suffix) == c; }))
            break;
        ++suffix;
    }
    for (const QString &text : commands) {
        // The end is worked out per text because the commands differ in length.
        const qsizetype end = text.size() - suffix;
        CommandHighlight part;
        // A single command, or a set of equal ones, shares everything: the end is then 0 and the
        // whole text goes into head.
        if (prefix < end) {
            part.head = text.left(prefix);
            part.marked = text.mid(prefix, end - prefix);
            part.tail = text.mid(end);
        } else {
            // Start and end meet or overlap: the text once, unmarked.
            part.head = text;
        }
        parts << part;
    }
    return parts;
}

QHash<QString, qint64> albumCountsOf(const QList<SongNameGroup> &groups)
{
    QHash<QString, qint64> counts;
    // A missing album id starts at 0, so its first song makes the count 1.
    for (const SongNameGroup &group : groups)
        for (const SongRecord &song : group.songs)
            ++counts[song.albumId];
    return counts;
}

QString albumSummaryOf(const SongNameGroup &group, const QHash<QString, qint64> &albumCounts)
{
    // One pair per album id, a later song of the album replacing the earlier pair; kept in the
    // order the albums first appear so that equal counts keep that order.
    QStringList order;
    QHash<QString, std::pair<QString, qint64>> pairs;
    for (const SongRecord &song : group.songs) {
        // An album without a count gets no line.
        if (!albumCounts.contains(song.albumId))
            continue;
        if (!pairs.contains(song.albumId))
            order << song.albumId;
        pairs.insert(song.albumId, {song.album, albumCounts.value(song.albumId)});
    }
    std::stable_sort(order.begin(), order.end(), [&](const QString &a, const QString &b) {
        return pairs.value(a).second > pairs.value(b).second;
    });
    QStringList lines;
    // mid() returns what there is when the group has fewer than five albums. With counts A 7, B 7
    // and C 9 the lines are C, A, B.
    for (const QString &id : order.mid(0, 5))
        lines << pairs.value(id).first + QStringLiteral(": ")
                + QString::number(pairs.value(id).second);
    return lines.join(QLatin1Char('\n'));
}

QString groupBadgeText(qsizetype count)
{
    // 9 is shown as 9, while 10 and above become 9+.
    return count >= 10 ? QStringLiteral("9+") : QString::number(count);
}
