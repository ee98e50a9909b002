#pragma once

#include "service/model/list_filter.h"
#include "service/model/results.h"
#include "store/list_clauses.h"
#include "store/store_records.h"

#include <QCoroTask>

#include <optional>

class DatabaseConnection;

// The list queries of the store. A paged query reads its rows and its total in one job on the
// database thread (one round trip, one snapshot). Page numbers count from 1; page size 0 reads
// every row. A section id of none leaves the section condition out. `ratingScaleOf` is the
// server kind whose rating scale a stars filter counts on.

// The statements of one page of songs: its rows and its total, with the values both take.
// A list ordered by one column ascending (the row id breaking ties) can start a page after the
// last row of the page before instead of skipping the rows before it: `rowsAfter` takes three
// more values (that row's key twice, then its row id). Such a list's `rows` reads that row of
// the page before too (`leading` is 1), so that the next reading of the page can start after
// it.
struct SongPageStatements
{
    QString rows;
    QString count;
    QVariantList params;
    int leading = 0;
    // Set for a list whose pages can start after a row: the column the rows are ordered by,
    // the statement, and the list's own key for the rows kept between readings.
    std::optional<QString> keyColumn;
    QString rowsAfter;
    QString listKey;
    // The rows after a row, counted (the same three values as `rowsAfter`): a page's total is
    // the rows before it, its own and these, without counting the whole list again.
    QString countAfter;
    // Set for the first page of a random list: of the song rows whose row ids a JSON array
    // names (a value before `params`), those of the list, in the order of the array.
    QString sampleRows;
};
// `keywordIndex`: a keyword filter looks the rows up in the keyword index (see
// songFilterClause, with `keywordTerms`); a page reads it whenever the index is current.
SongPageStatements songPageStatements(const QList<ListFilter> &filters, qint64 page,
    qint64 pageSize, const QList<SortType> &sortTypes,
    MusicServerType ratingScaleOf = MusicServerType::subsonic, bool keywordIndex = false,
    const QString &keywordTerms = {}, bool walkKeywordRows = false);
// The terms of the keyword index a keyword filter looks up: its runs of three characters that
// few rows hold, each found in fewer than `kRareKeywordTerm` rows (every run when none is).
// A run that most rows hold (the letters of a word every title has) proposes nothing the rare
// ones do not, and walking its rows costs most of a lookup. Kept until the index changes.
constexpr int kRareKeywordTerm = 2000;
QString keywordLookupTerms(DatabaseConnection &connection, const QString &keyword);
// A keyword of one or two characters that the short-keyword index knows, and the rows it
// proposes (counted up to kManyShortKeywordRows): fewer than kFewShortKeywordRows are read by
// their row ids and sorted; up to kManyShortKeywordRows, a page walks the index of its order
// and reads only the rows that the index proposes (`walkKeywordRows`); more, or a twentieth of
// the table or more, are matched on the rows alone. Kept until the index changes.
constexpr int kFewShortKeywordRows = 1000;
constexpr int kManyShortKeywordRows = 20000;
qint64 shortKeywordRows(DatabaseConnection &connection, const QString &keyword);
QCoro::Task<PagedResult<SongRecord>> querySongPage(QList<ListFilter> filters, qint64 page,
    qint64 pageSize, QList<SortType> sortTypes,
    MusicServerType ratingScaleOf = MusicServerType::subsonic);
QCoro::Task<PagedResult<SongRecord>> queryPlaylistSongPage(qint64 page,
    std::optional<QString> sectionId, QString serverId, qint64 pageSize, QString playlistId,
    SortType sortType);
QCoro::Task<PagedResult<AlbumRecord>> queryAlbumPage(QList<ListFilter> filters, qint64 page,
    qint64 pageSize, QList<SortType> sortTypes,
    MusicServerType ratingScaleOf = MusicServerType::subsonic);
// At most 20 albums with a played song of the server, most played (latest played) first.
QCoro::Task<QList<AlbumRecord>> mostPlayedAlbums(
    std::optional<QString> sectionId, QString serverId);
QCoro::Task<QList<AlbumRecord>> recentlyPlayedAlbums(
    std::optional<QString> sectionId, QString serverId);
// By index letter, then name.
QCoro::Task<QList<ArtistRecord>> queryArtists(
    QList<ListFilter> filters, MusicServerType ratingScaleOf = MusicServerType::subsonic);

// Keyword searches; the keyword matches literally, case-blind for A to Z.
// The statement of searchStoredSongs and its values; without the keyword index (stopped by a
// sync) it reads the rows alone.
SqlClause storedSongSearchStatement(const QString &keyword, const std::optional<QString> &sectionId,
    const QString &serverId, bool keywordIndex = true);
QCoro::Task<QList<SongRecord>> searchStoredSongs(
    QString keyword, std::optional<QString> sectionId, QString serverId);
// Every match, labelled page 1 of size 20.
QCoro::Task<PagedResult<AlbumRecord>> searchStoredAlbums(
    QString keyword, std::optional<QString> sectionId, QString serverId);
QCoro::Task<QList<ArtistRecord>> searchStoredArtists(
    QString keyword, std::optional<QString> sectionId, QString serverId);

// Pages of the same searches in the order of MergedSearchResult::sortByRelevance: a name holding
// the keyword (case-sensitive) by its length, shortest first, the rest after; rows of one rank
// in row order (see keywordSearchRows). `offset` rows are skipped and at most `limit` read;
// `more` says whether rows follow the page.
template <typename T> struct SearchPage
{
    QList<T> items;
    bool more = false;
};
QCoro::Task<SearchPage<SongRecord>> searchStoredSongPage(QString keyword,
    std::optional<QString> sectionId, QString serverId, qint64 offset, qint64 limit);
QCoro::Task<SearchPage<AlbumRecord>> searchStoredAlbumPage(QString keyword,
    std::optional<QString> sectionId, QString serverId, qint64 offset, qint64 limit);
QCoro::Task<SearchPage<ArtistRecord>> searchStoredArtistPage(QString keyword,
    std::optional<QString> sectionId, QString serverId, qint64 offset, qint64 limit);

// Local rows.
QCoro::Task<QList<SongRecord>> songsWithCachedFile(
    std::optional<QString> sectionId, QString serverId);
QCoro::Task<QList<SongRecord>> songsRecommendedOn(
    QString stamp, std::optional<QString> sectionId, QString serverId);
QCoro::Task<qint64> clearRecommendDates(std::optional<QString> sectionId, QString serverId);

// Folders.
QCoro::Task<QList<SongRecord>> folderSongs(
    QString folderId, QList<ListFilter> filters, SortType sortType);
