/*
 * Tests songs already in memory against list filters, and groups songs whose titles differ only in
 * bracketed parts, spacing or case. A song has to pass every filter: the first one that fails
 * rejects it, and a filter type without a case here rejects nothing. Grouping derives a key from
 * each title, collects songs by key in one pass, then drops the single songs and sorts.
 */
#include "store/song_filters.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

bool songPassesFilters(
    MusicServerType scale, const QList<ListFilter> &filters, const SongRecord &song)
{
    static const QRegularExpression bracketed(QStringLiteral("\\(.*\\)|（.*）"));
    for (const ListFilter &f : filters) {
        switch (f.type) {
        case FilterType::keyword: {
            QString keyword = f.text().value_or(QString());
            // A keyword such as 1999 may be held as a number, so the integer form is tried when
            // there is no text. If both are missing the keyword stays empty, which every title
            // contains, so the filter keeps every song.
            if (keyword.isEmpty())
                if (const auto number = f.integer())
                    keyword = QString::number(*number);
            keyword = keyword.toLower();
            if (!song.title.toLower().contains(keyword)
                && !song.artists.join(QLatin1Char('/')).toLower().contains(keyword)
                && !song.album.toLower().contains(keyword))
                return false;
            break;
        }
        case FilterType::favorite:
            if (!song.starred)
                return false;
            break;
        case FilterType::multipleVersions:
            if (!bracketed.match(song.title).hasMatch())
                return false;
            break;
        case FilterType::stars: {
            // On a ten-point scale two points make one star: a rating of 8 matches a filter of 4.
            // A filter without a number compares with -1, so it does not match a rating of 0.
            const qint64 divisor = maxRatingFor(scale) == 10 ? 2 : 1;
            if (song.rating / divisor != f.integer().value_or(-1))
                return false;
            break;
        }
        case FilterType::decade:
            if (const auto d = f.decade()) {
                // A song without a year is tested as 1970.
                if (!d->contains(song.year.value_or(1970)))
                    return false;
            }
            break;
        case FilterType::fileType:
            // Only the song's suffix is upper-cased, so the filter text must already be in upper
            // case.
            if (song.suffix.value_or(QString()).toUpper() != f.text().value_or(QString()))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

QList<SongRecord> applySongFilters(
    MusicServerType scale, const QList<ListFilter> &filters, const QList<SongRecord> &songs)
{
    if (filters.isEmpty())
        return songs;
    QList<SongRecord> kept;
    for (const SongRecord &song : songs)
        if (songPassesFilters(scale, filters, song))
            kept << song;
    return kept;
}

namespace {
QString withoutBrackets(const QString &title)
{
    // The match is lazy so that text between two bracketed parts survives: "A (x) B (y)" loses
    // both parts but keeps the B.
    static const QRegularExpression part(QStringLiteral("[(（].*?[)）]"));
    QString text = title;
    text.remove(part);
    return text;
}
} // namespace

QString normalizedSongName(const QString &title)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    QString key = withoutBrackets(title);
    key.remove(space);
    return key.toLower();
}

QCoro::Task<QList<SongNameGroup>> groupByNormalizedName(QList<SongRecord> songs)
{
    QList<SongNameGroup> groups;
    QHash<QString, qsizetype> indexOfKey;
    for (const SongRecord &song : songs) {
        const QString key = normalizedSongName(song.title);
        auto it = indexOfKey.constFind(key);
        if (it == indexOfKey.constEnd()) {
            // The size before the append is the index the new group will get.
            indexOfKey.insert(key, groups.size());
            SongNameGroup group;
            group.title = withoutBrackets(song.title).trimmed();
            group.cover = CoverArtRef::forSongRecord(song);
            groups << group;
            groups.last().songs << song;
        } else {
            groups[*it].songs << song;
        }
    }
    // Removal shifts the groups, so the indexes in indexOfKey are no longer valid from here on.
    groups.removeIf([](const SongNameGroup &g) { return g.songs.size() < 2; });
    std::stable_sort(
        groups.begin(), groups.end(), [](const SongNameGroup &a, const SongNameGroup &b) {
            return a.songs.size() > b.songs.size();
        });
    co_return groups;
}
