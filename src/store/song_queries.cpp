#include "store/song_queries.h"

#include "store/keyword_search_page.h"
#include "store/library_database.h"
#include "store/library_schema.h"
#include "store/library_store.h"
#include "store/list_clauses.h"
#include "store/short_keyword_tokenizer.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kEscape = QStringLiteral(" escape '\\'");

QString limitText(qint64 page, qint64 pageSize)
{
    if (pageSize <= 0)
        return {};
    return QStringLiteral(" limit %1 offset %2")
        .arg(pageSize)
        .arg(pageSize * std::max<qint64>(page - 1, 0));
}

void addSection(QString &sql, QVariantList &params, const QString &column,
    const std::optional<QString> &sectionId)
{
    if (sectionId) {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = ?");
        params << *sectionId;
    }
}

// Rows and count in one job: one round trip to the database thread, one consistent answer; the
// records are built there too. The total of a list is counted once until a write changes what it
// counts: the next pages of the same list reuse it.
template <typename F>
auto pageOf(std::shared_ptr<Database> db, QString rowsSql, QString countSql, QVariantList params,
    qint64 page, qint64 pageSize, F fromRow)
    -> QCoro::Task<PagedResult<std::invoke_result_t<F, const SqlRow &>>>
{
    using T = std::invoke_result_t<F, const SqlRow &>;
    auto job = [rowsSql, countSql, params, page, pageSize, fromRow](DatabaseConnection &c) {
        PagedResult<T> result{rowsAs(c.query(rowsSql, params), fromRow), 0, page, pageSize};
        result.total = c.cachedCount(countSql, params);
        return result;
    };
    co_return co_await db->run(job);
}

const QString &songJoin()
{
    static const QString text = QStringLiteral("select a.*, ")
        + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from song a left join local_song b on a._id = b._id");
    return text;
}

QCoro::Task<QList<AlbumRecord>> playedAlbums(
    QString aggregate, QString column, std::optional<QString> sectionId, QString serverId)
{
    auto db = albumDao().database();
    QString inner = QStringLiteral("SELECT album_id, server_id, MAX(") + column
        + QStringLiteral(") as ") + aggregate
        + QStringLiteral(" FROM song WHERE last_play_time is not null and server_id = ?");
    QVariantList params{serverId};
    addSection(inner, params, QStringLiteral("section_id"), sectionId);
    inner += QStringLiteral(" GROUP BY album_id ORDER BY ") + aggregate
        + QStringLiteral(" DESC LIMIT 0, 20");
    const QString sql = QStringLiteral("SELECT a.* FROM album a INNER JOIN (") + inner
        + QStringLiteral(") s ON a.item_id = s.album_id and a.server_id = s.server_id ORDER BY s.")
        + aggregate + QStringLiteral(" DESC");
    co_return co_await db->queryAs(sql, params, AlbumRecord::fromRow);
}

} // namespace

namespace {

// The column of a list ordered by exactly one column ascending, else none.
std::optional<QString> ascendingKeyColumn(const QList<SortType> &sortTypes)
{
    if (sortTypes.size() != 1 || sortTypes.first() == SortType::random)
        return std::nullopt;
    const QStringList parts = songOrderTerm(sortTypes.first(), QString()).split(QLatin1Char(' '));
    if (parts.size() != 2 || parts.at(1) != QLatin1String("ASC"))
        return std::nullopt;
    return parts.first();
}

QString boundaryKey(const QString &listKey, qint64 page)
{
    return listKey + QChar(0x1e) + QString::number(page);
}

// The first page of a random list of `total` rows, drawn by row ids: random ids of the table's
// span, those of the list kept in the order drawn, until the page is full. Every row of the
// list is as likely as any other, as in a draw from the rows in random order, but only the
// rows drawn are read (the list's rows in random order read every one of them). None when the
// list's rows are too few among the table's for that (or fewer than a page): the caller draws
// from the rows in random order.
std::optional<QList<SqlRow>> sampledPage(
    DatabaseConnection &c, const SongPageStatements &statements, qint64 pageSize, qint64 total)
{
    constexpr int kRounds = 4;
    if (statements.sampleRows.isEmpty() || total < pageSize)
        return std::nullopt;
    const QList<SqlRow> span = c.query(
        QStringLiteral("select (select min(rowid) from song), (select max(rowid) from song)"));
    if (span.isEmpty() || span.first().value(0).isNull())
        return std::nullopt;
    const qint64 low = span.first().value(0).toLongLong();
    const qint64 high = span.first().value(1).toLongLong();
    const qint64 ids = high - low + 1;
    // Each id drawn names a row of the list this often; below one in eight the draw reads
    // more rows than it saves.
    const double share = double(total) / double(ids);
    if (share < 0.125)
        return std::nullopt;
    QSet<qint64> drawn;
    QList<SqlRow> page;
    QRandomGenerator *random = QRandomGenerator::global();
    for (int round = 0; round < kRounds && page.size() < pageSize; ++round) {
        const qint64 wanted = std::min<qint64>(
            ids - drawn.size(), qint64(double(pageSize - page.size()) / share * 1.5) + 8);
        QStringList batch;
        for (qint64 i = 0; i < wanted && drawn.size() < ids; ++i) {
            qint64 id = random->bounded(low, high + 1);
            while (drawn.contains(id))
                id = random->bounded(low, high + 1);
            drawn.insert(id);
            batch << QString::number(id);
        }
        if (batch.isEmpty())
            break;
        const QString array = QLatin1Char('[') + batch.join(QLatin1Char(',')) + QLatin1Char(']');
        QVariantList params{array};
        params << statements.params;
        for (const SqlRow &row : c.query(statements.sampleRows, params)) {
            if (page.size() == pageSize)
                break;
            page << row;
        }
    }
    if (page.size() < pageSize)
        return std::nullopt;
    return page;
}

} // namespace

QString keywordLookupTerms(DatabaseConnection &c, const QString &keyword)
{
    const QStringList terms = keywordIndexTermList(keyword);
    const QString key = QStringLiteral("keyword lookup terms") + QChar(0x1e) + keyword;
    // The rows of a term, counted up to the bound: a common term stops there.
    static const QString probe = QStringLiteral(
        "select count(*) from (select rowid from song_search where song_search match ? limit %1)")
                                     .arg(kRareKeywordTerm);
    if (const std::optional<QVariantList> kept = c.keptValues(key); kept && !kept->isEmpty())
        return kept->first().toString();
    QStringList rare;
    for (const QString &term : terms) {
        const QList<SqlRow> rows = c.query(probe, {term});
        if (!rows.isEmpty() && rows.first().value(0).toLongLong() < kRareKeywordTerm)
            rare << term;
    }
    const QString chosen = (rare.isEmpty() ? terms : rare).join(QStringLiteral(" AND "));
    c.keepValues(key, {chosen}, probe);
    return chosen;
}

qint64 shortKeywordRows(DatabaseConnection &c, const QString &keyword)
{
    const QString key = QStringLiteral("short keyword rows") + QChar(0x1e) + keyword;
    static const QString probe = QStringLiteral(
        "select count(*) from (select rowid from song_gram where song_gram match ? limit %1)")
                                     .arg(kManyShortKeywordRows);
    if (const std::optional<QVariantList> kept = c.keptValues(key); kept && !kept->isEmpty())
        return kept->first().toLongLong();
    const QList<SqlRow> rows = c.query(probe, {shortGramTerm(keyword)});
    const qint64 count = rows.isEmpty() ? 0 : rows.first().value(0).toLongLong();
    c.keepValues(key, {count}, probe);
    return count;
}

SongPageStatements songPageStatements(const QList<ListFilter> &filters, qint64 page,
    qint64 pageSize, const QList<SortType> &sortTypes, MusicServerType scale, bool keywordIndex,
    const QString &keywordTerms, bool walkKeywordRows)
{
    const std::optional<SqlClause> clause
        = songFilterClause(filters, scale, keywordIndex, keywordTerms);
    const QString where = clause ? QStringLiteral(" where ") + clause->first : QString();
    SongPageStatements statements;
    statements.params = clause ? clause->second : QVariantList();
    statements.count = QStringLiteral("select count(*) count from song a") + where;
    const QString order = songOrder(sortTypes, QStringLiteral("a"));
    if (pageSize <= 0) {
        statements.rows
            = songJoin() + where + QStringLiteral(" order by ") + order + limitText(page, pageSize);
        return statements;
    }
    if (sortTypes.contains(SortType::random)) {
        // The page's row ids are drawn from the rows alone, and only the drawn rows are read
        // with their local info: drawing from the joined rows read every column of every row
        // of the list, and its local row, to keep 100 of them.
        statements.rows = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
            + QStringLiteral(", k.page_row from (select a.rowid page_row from song a") + where
            + QStringLiteral(" order by random()") + limitText(page, pageSize)
            + QStringLiteral(") k join song a on a.rowid = k.page_row left join local_song b on "
                             "a._id = b._id");
        if (page <= 1)
            statements.sampleRows = QStringLiteral("select a.*, ")
                + localSongColumns(QStringLiteral("b"))
                + QStringLiteral(", a.rowid page_row from json_each(?) k cross join song a on "
                                 "a.rowid = k.value left join local_song b on a._id = b._id")
                + (clause ? QStringLiteral(" where ") + clause->first : QString())
                + QStringLiteral(" order by k.key");
        return statements;
    }
    // The page's row ids are picked first, from the sort's index alone, and only the 100 rows
    // of the page are read: skipping 90,000 rows then walks 90,000 index entries, not 90,000
    // rows with their joins. The row id breaks ties the way the index orders them, so the
    // pages never overlap.
    const QString ordered = order
        + (order.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)
                ? QStringLiteral(", a.rowid DESC")
                : QStringLiteral(", a.rowid"));
    // The year index counts a decade; the rows of a page walk the index of their sort instead
    // of sorting the decade's rows (the "+" keeps the planner off the year index there).
    // A keyword's rows that are many among few of the section are met sooner in the order's
    // index: the rows the index proposes only check the ones walked (before their rows are read).
    const bool checkedSection
        = hasFilter(filters, FilterType::album) || hasFilter(filters, FilterType::artist);
    auto walked = [walkKeywordRows, checkedSection](QString condition) {
        condition.replace(QStringLiteral("a.year >= ? AND a.year <= ?"),
            QStringLiteral("+a.year >= ? AND +a.year <= ?"));
        if (walkKeywordRows && !checkedSection) {
            condition.replace(QStringLiteral("a.rowid in (select rowid from song_gram"),
                QStringLiteral("+a.rowid in (select rowid from song_gram"));
            condition.replace(
                QStringLiteral("+a.server_id = ?"), QStringLiteral("a.server_id = ?"));
            condition.replace(
                QStringLiteral("+a.section_id = ?"), QStringLiteral("a.section_id = ?"));
        }
        return condition;
    };
    // The rows a keyword index proposes are few: they are read by their row ids and sorted,
    // instead of walking the sort's index through the whole section for them (the "+" keeps
    // the order off that index).
    QString picked = ordered;
    if (clause && !(walkKeywordRows && !checkedSection)
        && (clause->first.contains(QStringLiteral("song_search match"))
            || clause->first.contains(QStringLiteral("song_gram match"))))
        picked.replace(QStringLiteral("a."), QStringLiteral("+a."));
    auto rowsOf = [&](const QString &condition, const QString &limit) -> QString {
        return QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
            + QStringLiteral(", k.page_row from (select a.rowid page_row from song a")
            + walked(condition) + QStringLiteral(" order by ") + picked + limit
            + QStringLiteral(") k join song a on a.rowid = k.page_row left join local_song b on "
                             "a._id = b._id order by ")
            + ordered;
    };
    statements.keyColumn = ascendingKeyColumn(sortTypes);
    if (!statements.keyColumn) {
        statements.rows = rowsOf(where, limitText(page, pageSize));
        return statements;
    }
    const qint64 start = pageSize * std::max<qint64>(page - 1, 0);
    statements.leading = start > 0 ? 1 : 0;
    statements.rows = rowsOf(where,
        QStringLiteral(" limit %1 offset %2")
            .arg(pageSize + statements.leading)
            .arg(start - statements.leading));
    // After the row (key, row id): a larger key, or the same key and a larger row id. The
    // first term is a range of the sort's index; the second only sorts out equal keys.
    const QString column = QStringLiteral("a.") + *statements.keyColumn;
    const QString after
        = column + QStringLiteral(" >= ? and (") + column + QStringLiteral(" > ? or a.rowid > ?)");
    const QString whereAfter
        = (clause ? where + QStringLiteral(" and ") : QStringLiteral(" where ")) + after;
    statements.rowsAfter = rowsOf(whereAfter, QStringLiteral(" limit %1").arg(pageSize));
    statements.countAfter = QStringLiteral("select count(*) count from song a") + whereAfter;
    // Pages of another size end at other rows.
    statements.listKey = DatabaseConnection::statementKey(
        rowsOf(where, QStringLiteral(" limit %1").arg(pageSize)), statements.params);
    return statements;
}

QCoro::Task<PagedResult<SongRecord>> querySongPage(QList<ListFilter> filters, qint64 page,
    qint64 pageSize, QList<SortType> sortTypes, MusicServerType scale)
{
    auto db = requireLibraryDatabase();
    // The last row of a page read before (kept until a write changes what decides the rows
    // before it: the list's conditions and its order) lets the next reading of the page after
    // it start there; every reading keeps the rows it learns. While a sync that writes most of
    // the library runs, the keyword index is stopped and a keyword reads the rows alone.
    auto job = [filters, page, pageSize, sortTypes, scale](DatabaseConnection &c) {
        const std::optional<ListFilter> keyword = findFilter(filters, FilterType::keyword);
        const bool keywordIndex = keyword && songSearchIsCurrent(c);
        const QString lowered = keyword ? keyword->text().value_or(QString()).toLower() : QString();
        QString terms;
        bool walk = false;
        if (keywordIndex && lowered.toUcs4().size() >= kIndexedKeyword) {
            terms = keywordLookupTerms(c, lowered);
        } else if (keywordIndex && isShortGramKeyword(lowered)) {
            // Rows that a twentieth of the table holds or more are met soon enough without
            // the index (reading the list it proposes costs more than the walk).
            const qint64 proposed = shortKeywordRows(c, lowered);
            const QList<SqlRow> last = c.query(QStringLiteral("select max(rowid) from song"));
            const qint64 table = last.isEmpty() ? 0 : last.first().value(0).toLongLong();
            if (proposed < kManyShortKeywordRows && proposed * 20 < table)
                terms = shortGramTerm(lowered);
            walk = proposed >= kFewShortKeywordRows;
        }
        const SongPageStatements statements = songPageStatements(
            filters, page, pageSize, sortTypes, scale, keywordIndex, terms, walk);
        if (!statements.sampleRows.isEmpty()) {
            const qint64 total = c.cachedCount(statements.count, statements.params);
            if (const std::optional<QList<SqlRow>> drawn
                = sampledPage(c, statements, pageSize, total))
                return PagedResult<SongRecord>{
                    rowsAs(*drawn, songRecordFromRow), total, page, pageSize};
        }
        if (!statements.keyColumn) {
            PagedResult<SongRecord> result{
                rowsAs(c.query(statements.rows, statements.params), songRecordFromRow), 0, page,
                pageSize};
            result.total = c.cachedCount(statements.count, statements.params);
            return result;
        }
        auto keep = [&](qint64 ofPage, const SqlRow &row) {
            const QVariant key = row.value(*statements.keyColumn);
            if (!key.isNull()) // the rows without a key come first: no row starts after one
                c.keepValues(boundaryKey(statements.listKey, ofPage),
                    {key, row.value(QStringLiteral("page_row"))}, statements.countAfter);
        };
        const std::optional<QVariantList> before
            = page > 1 ? c.keptValues(boundaryKey(statements.listKey, page - 1)) : std::nullopt;
        QList<SqlRow> rows;
        if (before) {
            QVariantList params = statements.params;
            params << before->at(0) << before->at(0) << before->at(1);
            rows = c.query(statements.rowsAfter, params);
        } else {
            rows = c.query(statements.rows, statements.params);
            if (statements.leading > 0 && !rows.isEmpty())
                keep(page - 1, rows.takeFirst());
        }
        if (!rows.isEmpty())
            keep(page, rows.last());
        // Without a kept total, a page that holds rows gives it as the rows before it (the
        // pages before, whole), its own rows and the rows after its last one: the rows are
        // walked once, not once to skip them and once more to count them all.
        std::optional<qint64> total = c.knownCount(statements.count, statements.params);
        if (!total && !rows.isEmpty()) {
            const QVariant key = rows.last().value(*statements.keyColumn);
            if (!key.isNull()) {
                QVariantList params = statements.params;
                params << key << key << rows.last().value(QStringLiteral("page_row"));
                const QList<SqlRow> after = c.query(statements.countAfter, params);
                const qint64 rowsBefore = pageSize * std::max<qint64>(page - 1, 0);
                total = rowsBefore + rows.size()
                    + (after.isEmpty() ? 0 : after.first().value(0).toLongLong());
                c.keepCount(statements.count, statements.params, *total);
            }
        }
        PagedResult<SongRecord> result{rowsAs(rows, songRecordFromRow), 0, page, pageSize};
        result.total = total ? *total : c.cachedCount(statements.count, statements.params);
        return result;
    };
    co_return co_await db->run(job);
}

QCoro::Task<PagedResult<SongRecord>> queryPlaylistSongPage(qint64 page,
    std::optional<QString> sectionId, QString serverId, qint64 pageSize, QString playlistId,
    SortType sortType)
{
    auto db = requireLibraryDatabase();
    QString order;
    if (sortType == SortType::addTimeAsc)
        order = QStringLiteral("b.list_index");
    else if (sortType == SortType::addTimeDesc)
        order = QStringLiteral("b.list_index desc");
    else
        order = songOrderTerm(sortType, QStringLiteral("a"));
    QString condition
        = QStringLiteral(" where a._id = b.song_id and b.song_list_id = ? and a.server_id = ?");
    QVariantList params{playlistId, serverId};
    addSection(condition, params, QStringLiteral("a.section_id"), sectionId);
    const QString rowsSql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("c"))
        + QStringLiteral(", b.song_list_id, b.remove_id from song a, song_list_relation b left "
                         "join local_song c on a._id = c._id")
        + condition + QStringLiteral(" order by ") + order + limitText(page, pageSize);
    const QString countSql
        = QStringLiteral("select count(*) count from song a, song_list_relation b") + condition;
    co_return co_await pageOf(db, rowsSql, countSql, params, page, pageSize, songRecordFromRow);
}

QCoro::Task<PagedResult<AlbumRecord>> queryAlbumPage(QList<ListFilter> filters, qint64 page,
    qint64 pageSize, QList<SortType> sortTypes, MusicServerType scale)
{
    auto db = albumDao().database();
    const std::optional<SqlClause> clause = albumFilterClause(filters, scale);
    const QString where = clause ? QStringLiteral(" WHERE ") + clause->first : QString();
    const QVariantList params = clause ? clause->second : QVariantList();
    const QString rowsSql = QStringLiteral("SELECT * FROM album") + where
        + QStringLiteral(" ORDER BY ") + albumOrder(sortTypes) + limitText(page, pageSize);
    const QString countSql = QStringLiteral("SELECT COUNT(*) as count FROM album") + where;
    co_return co_await pageOf(db, rowsSql, countSql, params, page, pageSize, AlbumRecord::fromRow);
}

QCoro::Task<QList<AlbumRecord>> mostPlayedAlbums(std::optional<QString> sectionId, QString serverId)
{
    const QString aggregate = QStringLiteral("playCount");
    const QString column = QStringLiteral("play_count");
    co_return co_await playedAlbums(aggregate, column, sectionId, serverId);
}

QCoro::Task<QList<AlbumRecord>> recentlyPlayedAlbums(
    std::optional<QString> sectionId, QString serverId)
{
    const QString aggregate = QStringLiteral("lastPlayTime");
    const QString column = QStringLiteral("last_play_time");
    co_return co_await playedAlbums(aggregate, column, sectionId, serverId);
}

QCoro::Task<QList<ArtistRecord>> queryArtists(QList<ListFilter> filters, MusicServerType scale)
{
    auto db = requireLibraryDatabase();
    const std::optional<SqlClause> clause = artistFilterClause(filters, scale);
    const QString sql = QStringLiteral("SELECT * FROM artist")
        + (clause ? QStringLiteral(" WHERE ") + clause->first : QString())
        + QStringLiteral(" ORDER BY index_type, name");
    const QVariantList params = clause ? clause->second : QVariantList();
    co_return co_await db->queryAs(sql, params, ArtistRecord::fromRow);
}

SqlClause storedSongSearchStatement(const QString &keyword, const std::optional<QString> &sectionId,
    const QString &serverId, bool keywordIndex)
{
    const QString p = containsPattern(keyword);
    QString sql = songJoin() + QStringLiteral(" where ");
    QVariantList params;
    // The index finds the rows holding the keyword's characters (case-blind in more scripts
    // than the match below); the literal match on the row then decides.
    if (const std::optional<SqlClause> index
        = keywordIndex ? keywordIndexCondition(keyword) : std::nullopt) {
        sql += index->first + QStringLiteral(" and ");
        params << index->second;
    }
    sql += QStringLiteral("(a.title like ?%1 or a.artist like ?%1 or a.album like ?%1) and "
                          "+a.server_id = ?")
               .arg(kEscape);
    params << p << p << p << serverId;
    // Without the index, one pass over the table: walking the server's section index instead
    // reads every row of the section out of order (the "+" keeps the planner off that index).
    addSection(sql, params, QStringLiteral("+a.section_id"), sectionId);
    sql += QStringLiteral(" order by a.create_time desc");
    return SqlClause{sql, params};
}

namespace {

const KeywordSearchTable &songSearchTable()
{
    static const KeywordSearchTable table{QStringLiteral("song"), QStringLiteral("title"),
        {QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album")},
        QStringLiteral("song_search"), QStringLiteral("song_gram"),
        QStringLiteral("index_song_server_title_length")};
    return table;
}

const KeywordSearchTable &albumSearchTable()
{
    static const KeywordSearchTable table{QStringLiteral("album"), QStringLiteral("title"),
        {QStringLiteral("title"), QStringLiteral("artist")}, QStringLiteral("album_search"),
        QStringLiteral("album_gram"), QStringLiteral("index_album_server_title_length")};
    return table;
}

const KeywordSearchTable &artistSearchTable()
{
    static const KeywordSearchTable table{QStringLiteral("artist"), QStringLiteral("name"),
        {QStringLiteral("name")}, QStringLiteral("artist_search"), QStringLiteral("artist_gram"),
        QStringLiteral("index_artist_server_name_length")};
    return table;
}

// The rows of a page in full, in the page's order: `select` names the columns of table "a"
// and ends before its WHERE clause.
template <typename F>
auto rowsInOrder(DatabaseConnection &c, const QString &select, const KeywordSearchRows &found,
    F fromRow) -> SearchPage<std::invoke_result_t<F, const SqlRow &>>
{
    SearchPage<std::invoke_result_t<F, const SqlRow &>> page;
    page.more = found.more;
    if (found.rowIds.isEmpty())
        return page;
    QStringList ids;
    for (const qint64 id : found.rowIds)
        ids << QString::number(id);
    const QList<SqlRow> rows = c.query(select + QStringLiteral(" where a.rowid in (")
        + ids.join(QLatin1Char(',')) + QLatin1Char(')'));
    QHash<qint64, const SqlRow *> byId;
    for (const SqlRow &row : rows)
        byId.insert(row.value(QStringLiteral("page_row")).toLongLong(), &row);
    for (const qint64 id : found.rowIds)
        if (const SqlRow *row = byId.value(id))
            page.items << fromRow(*row);
    return page;
}

} // namespace

QCoro::Task<SearchPage<SongRecord>> searchStoredSongPage(QString keyword,
    std::optional<QString> sectionId, QString serverId, qint64 offset, qint64 limit)
{
    auto db = requireLibraryDatabase();
    // While a sync that writes most of the library runs, the keyword index is stopped: the
    // rows are read alone.
    auto job = [keyword, sectionId, serverId, offset, limit](DatabaseConnection &c) {
        const KeywordSearchRows found = keywordSearchRows(c, songSearchTable(), keyword, sectionId,
            serverId, songSearchIsCurrent(c), offset, limit);
        static const QString select = QStringLiteral("select a.*, ")
            + localSongColumns(QStringLiteral("b"))
            + QStringLiteral(
                ", a.rowid page_row from song a left join local_song b on a._id = b._id");
        return rowsInOrder(c, select, found, songRecordFromRow);
    };
    co_return co_await db->run(job);
}

QCoro::Task<SearchPage<AlbumRecord>> searchStoredAlbumPage(QString keyword,
    std::optional<QString> sectionId, QString serverId, qint64 offset, qint64 limit)
{
    auto db = albumDao().database();
    auto job = [keyword, sectionId, serverId, offset, limit](DatabaseConnection &c) {
        const KeywordSearchRows found = keywordSearchRows(
            c, albumSearchTable(), keyword, sectionId, serverId, true, offset, limit);
        return rowsInOrder(c, QStringLiteral("select a.*, a.rowid page_row from album a"), found,
            AlbumRecord::fromRow);
    };
    co_return co_await db->run(job);
}

QCoro::Task<SearchPage<ArtistRecord>> searchStoredArtistPage(QString keyword,
    std::optional<QString> sectionId, QString serverId, qint64 offset, qint64 limit)
{
    auto db = requireLibraryDatabase();
    auto job = [keyword, sectionId, serverId, offset, limit](DatabaseConnection &c) {
        const KeywordSearchRows found = keywordSearchRows(
            c, artistSearchTable(), keyword, sectionId, serverId, true, offset, limit);
        return rowsInOrder(c, QStringLiteral("select a.*, a.rowid page_row from artist a"), found,
            ArtistRecord::fromRow);
    };
    co_return co_await db->run(job);
}

QCoro::Task<QList<SongRecord>> searchStoredSongs(
    QString keyword, std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    // While a sync that writes most of the library runs, the keyword index is stopped.
    auto job = [keyword, sectionId, serverId](DatabaseConnection &c) {
        const SqlClause statement
            = storedSongSearchStatement(keyword, sectionId, serverId, songSearchIsCurrent(c));
        return rowsAs(c.query(statement.first, statement.second), songRecordFromRow);
    };
    co_return co_await db->run(job);
}

QCoro::Task<PagedResult<AlbumRecord>> searchStoredAlbums(
    QString keyword, std::optional<QString> sectionId, QString serverId)
{
    auto db = albumDao().database();
    const QString p = containsPattern(keyword);
    QString condition
        = QStringLiteral(" WHERE (title LIKE ?%1 OR artist LIKE ?%1) and server_id = ?")
              .arg(kEscape);
    QVariantList params{p, p, serverId};
    addSection(condition, params, QStringLiteral("section_id"), sectionId);
    const QString rowsSql = QStringLiteral("SELECT * FROM album") + condition;
    const QString countSql = QStringLiteral("SELECT COUNT(*) as count FROM album") + condition;
    const qint64 page = 1;
    const qint64 pageSize = 20;
    co_return co_await pageOf(db, rowsSql, countSql, params, page, pageSize, AlbumRecord::fromRow);
}

QCoro::Task<QList<ArtistRecord>> searchStoredArtists(
    QString keyword, std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString sql = QStringLiteral("SELECT * FROM artist WHERE name like ?") + kEscape
        + QStringLiteral(" and server_id = ?");
    QVariantList params{containsPattern(keyword), serverId};
    addSection(sql, params, QStringLiteral("section_id"), sectionId);
    co_return co_await db->queryAs(sql, params, ArtistRecord::fromRow);
}

// --- local rows ----------------------------------------------------------------------------

QCoro::Task<QList<SongRecord>> songsWithCachedFile(
    std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    QString sql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from song a, local_song b where a._id = b._id and b.cached_file_path "
                         "is not null and a.server_id = ?");
    QVariantList params{serverId};
    addSection(sql, params, QStringLiteral("a.section_id"), sectionId);
    sql += QStringLiteral(" order by a.create_time desc");
    co_return co_await db->queryAs(sql, params, songRecordFromRow);
}

QCoro::Task<QList<SongRecord>> songsRecommendedOn(
    QString stamp, std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    // The stamped rows first (their index), then each one's song by its key: left to itself the
    // planner walks every song of the server and looks each up in local_song instead.
    QString sql = QStringLiteral("select a.*, ") + localSongColumns(QStringLiteral("b"))
        + QStringLiteral(" from local_song b cross join song a where b.recommend_date = ? and "
                         "a.server_id = ?");
    QVariantList params{stamp, serverId};
    addSection(sql, params, QStringLiteral("a.section_id"), sectionId);
    sql += QStringLiteral(" and a._id = b._id");
    co_return co_await db->queryAs(sql, params, songRecordFromRow);
}

QCoro::Task<qint64> clearRecommendDates(std::optional<QString> sectionId, QString serverId)
{
    auto db = requireLibraryDatabase();
    // Only the stamped rows, each checked against its song row: not a list of every song id of
    // the server (a large library took a tenth of a second for that).
    QString inner
        = QStringLiteral("SELECT 1 FROM song s WHERE s._id = local_song._id AND s.server_id = ?");
    QVariantList params{serverId};
    addSection(inner, params, QStringLiteral("s.section_id"), sectionId);
    const QString sql = QStringLiteral("UPDATE local_song SET recommend_date = null WHERE "
                                       "recommend_date IS NOT NULL AND EXISTS (")
        + inner + QLatin1Char(')');
    const ExecResult result = co_await db->execute(sql, params);
    co_return result.changes;
}

// --- folders -------------------------------------------------------------------------------

QCoro::Task<QList<SongRecord>> folderSongs(
    QString folderId, QList<ListFilter> filters, SortType sortType)
{
    auto db = requireLibraryDatabase();
    QString sql = songJoin() + QStringLiteral(" where a.folder_id = ?");
    QVariantList params{folderId};
    if (const auto keyword = findFilter(filters, FilterType::keyword)) {
        const QString p = containsPattern(keyword->text().value_or(QString()).toLower());
        sql += QStringLiteral(" AND (LOWER(a.title) like ?%1 OR LOWER(a.artist) like ?%1 OR "
                              "LOWER(a.album) like ?%1)")
                   .arg(kEscape);
        params << p << p << p;
    }
    sql += QStringLiteral(" order by ") + songOrderTerm(sortType, QStringLiteral("a"));
    co_return co_await db->queryAs(sql, params, songRecordFromRow);
}
