#include "store/keyword_search_page.h"

#include "store/database_connection.h"
#include "store/list_clauses.h"
#include "store/short_keyword_tokenizer.h"
#include "store/sql_row.h"

#include <algorithm>

namespace {

// Up to this many names holding the keyword (as the index proposes them) are read and sorted
// at once; beyond it the names are walked by length, and only as far as the page needs.
constexpr qint64 kSortedNamesUpTo = 2000;

const QString kLikeEscape = QStringLiteral(" escape '\\'");

// Whether the row's name holds the keyword (case-sensitive); takes the keyword once.
QString holdsKeyword(const QString &name)
{
    return QStringLiteral("(ifnull(a.%1, '') <> '' and instr(a.%1, ?) > 0)").arg(name);
}

QList<qint64> rowIdsOf(const QList<SqlRow> &rows)
{
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const SqlRow &row : rows)
        ids << row.value(0).toLongLong();
    return ids;
}

// The share of the rows a run is held by is measured at both ends of the table: the first
// and the last this many rows holding it, and how many row ids they span. A run that fewer
// rows hold is counted whole.
constexpr qint64 kSampledRunRows = 500;
// A run held by fewer than this share of the rows (in percent) is rare.
constexpr qint64 kRareRunPercent = 8;

} // namespace

std::optional<QString> keywordSearchTerms(
    const QString &keyword, bool trigram, const std::optional<QString> &column)
{
    QString terms;
    if (trigram) {
        if (keyword.toUcs4().size() < kIndexedKeyword)
            return std::nullopt;
        terms = keywordIndexTerms(keyword);
    } else {
        if (!isShortGramKeyword(keyword))
            return std::nullopt;
        terms = shortGramTerm(keyword);
    }
    if (column)
        return QStringLiteral("{%1} : (%2)").arg(*column, terms);
    return terms;
}

std::optional<QString> rareRunTerms(
    DatabaseConnection &c, const QString &index, const QString &table, const QString &keyword)
{
    const QStringList terms = keywordIndexTermList(keyword);
    if (terms.size() < 2)
        return std::nullopt;
    const QString key = QStringLiteral("rare runs") + QChar(0x1e) + index + QChar(0x1e) + keyword;
    // The first rows holding the run, from the start and from the end of the table (the index
    // walks its rows in row-id order either way).
    const QString fromStart = QStringLiteral("select count(*), max(rowid) from (select rowid from "
                                             "%1 where %1 match ? order by rowid limit %2)")
                                  .arg(index)
                                  .arg(kSampledRunRows);
    const QString fromEnd = QStringLiteral("select count(*), min(rowid) from (select rowid from "
                                           "%1 where %1 match ? order by rowid desc limit %2)")
                                .arg(index)
                                .arg(kSampledRunRows);
    if (const std::optional<QVariantList> kept = c.keptValues(key); kept && !kept->isEmpty()) {
        const QString chosen = kept->first().toString();
        return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    }
    // Each end from its own subquery: one aggregate of both would read the whole table.
    const QList<SqlRow> ends
        = c.query(QStringLiteral("select (select min(rowid) from %1), (select max(rowid) from %1)")
                      .arg(table));
    QStringList rare;
    if (!ends.isEmpty() && !ends.first().value(0).isNull()) {
        const qint64 first = ends.first().value(0).toLongLong();
        const qint64 last = ends.first().value(1).toLongLong();
        for (const QString &term : terms) {
            const QList<SqlRow> start = c.query(fromStart, {term});
            const qint64 held = start.isEmpty() ? 0 : start.first().value(0).toLongLong();
            if (held < kSampledRunRows) {
                if (held * 100 < (last - first + 1) * kRareRunPercent)
                    rare << term;
                continue;
            }
            const QList<SqlRow> end = c.query(fromEnd, {term});
            if (end.isEmpty())
                continue;
            const qint64 spanned = (start.first().value(1).toLongLong() - first + 1)
                + (last - end.first().value(1).toLongLong() + 1);
            if (2 * kSampledRunRows * 100 < spanned * kRareRunPercent)
                rare << term;
        }
    }
    // Only a part of the runs is worth it: with all of them (or none) every run is looked up.
    const QString chosen = rare.isEmpty() || rare.size() == terms.size()
        ? QString()
        : rare.join(QStringLiteral(" AND "));
    c.keepValues(key, {chosen}, fromStart);
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

KeywordSearchRows keywordSearchRows(DatabaseConnection &c, const KeywordSearchTable &t,
    const QString &keyword, const std::optional<QString> &sectionId, const QString &serverId,
    bool indexed, qint64 offset, qint64 limit)
{
    offset = std::max<qint64>(offset, 0);
    limit = std::max<qint64>(limit, 0);
    // The answer's rows from its start to one past the page: that one tells whether more follow.
    const qint64 wanted = offset + limit + 1;

    // The index that knows the keyword, if any, and its terms over the name and over every
    // column.
    std::optional<QString> index;
    std::optional<QString> nameTerms;
    std::optional<QString> allTerms;
    if (indexed) {
        for (const bool trigram : {true, false}) {
            if (const std::optional<QString> terms = keywordSearchTerms(keyword, trigram)) {
                index = trigram ? t.trigramIndex : t.gramIndex;
                allTerms = terms;
                nameTerms = keywordSearchTerms(keyword, trigram, t.name);
                break;
            }
        }
    }
    const QString proposed = index
        ? QStringLiteral("a.rowid in (select rowid from %1 where %1 match ?)").arg(*index)
        : QString();
    QString scope = QStringLiteral(" and +a.server_id = ?");
    QVariantList scopeParams{serverId};
    if (sectionId) {
        scope += QStringLiteral(" and +a.section_id = ?");
        scopeParams << *sectionId;
    }
    const QString holds = holdsKeyword(t.name);
    const QString byLength = QStringLiteral(" order by length(a.%1), a.rowid").arg(t.name);

    const QString pattern = containsPattern(keyword);
    QString literal;
    QVariantList literalParams;
    {
        QStringList likes;
        for (const QString &column : t.matched) {
            likes << QStringLiteral("a.") + column + QStringLiteral(" like ?") + kLikeEscape;
            literalParams << pattern;
        }
        literal = QLatin1Char('(') + likes.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }

    if (index) {
        // The index evaluated once: when it proposes few rows, they are read and ranked at
        // once, and nothing else is asked of it. The runs that most rows hold are left out
        // first: a handful of rows scattered over the table holding every run of the keyword
        // makes the index read nearly all of their entries, whereas the rare runs alone
        // propose a few rows more, which the literal match then sorts out.
        auto proposedBy = [&](const QString &terms) {
            return rowIdsOf(c.query(QStringLiteral("select rowid from %1 where %1 match ? limit %2")
                                        .arg(*index)
                                        .arg(kSortedNamesUpTo + 1),
                {terms}));
        };
        QList<qint64> proposedRows;
        const std::optional<QString> rare
            = *index == t.trigramIndex ? rareRunTerms(c, *index, t.table, keyword) : std::nullopt;
        if (rare)
            proposedRows = proposedBy(*rare);
        if (!rare || proposedRows.size() > kSortedNamesUpTo)
            proposedRows = proposedBy(*allTerms);
        if (proposedRows.size() <= kSortedNamesUpTo) {
            KeywordSearchRows out;
            if (proposedRows.isEmpty())
                return out;
            QStringList ids;
            for (const qint64 id : proposedRows)
                ids << QString::number(id);
            const QString sql
                = QStringLiteral("select a.rowid from %1 a where a.rowid in (%2) and ")
                      .arg(t.table, ids.join(QLatin1Char(',')))
                + literal + scope
                + QStringLiteral(" order by (case when %1 then length(a.%2) else 1000000000 end), "
                                 "a.rowid limit %3 offset %4")
                      .arg(holds, t.name)
                      .arg(limit + 1)
                      .arg(offset);
            QVariantList params = literalParams;
            params << scopeParams << keyword;
            out.rowIds = rowIdsOf(c.query(sql, params));
            out.more = out.rowIds.size() > limit;
            if (out.more)
                out.rowIds.resize(limit);
            return out;
        }
    }

    // Every row whose name holds the keyword, in order.
    auto everyNamed = [&]() -> QList<qint64> {
        QString sql = QStringLiteral("select a.rowid from %1 a where ").arg(t.table);
        QVariantList params;
        if (index) {
            sql += proposed + QStringLiteral(" and ");
            params << *nameTerms;
        }
        sql += holds + scope + byLength;
        params << keyword << scopeParams;
        return rowIdsOf(c.query(sql, params));
    };

    // The rows whose name holds the keyword: all of them, or the first `wanted` when the walk
    // by length found that many.
    std::optional<QList<qint64>> named;
    QList<qint64> firstNamed;
    qint64 proposedNames = kSortedNamesUpTo + 1;
    if (index) {
        const QList<SqlRow> count = c.query(
            QStringLiteral("select count(*) from (select rowid from %1 where %1 match ? limit %2)")
                .arg(*index)
                .arg(kSortedNamesUpTo + 1),
            {*nameTerms});
        proposedNames = count.isEmpty() ? 0 : count.first().value(0).toLongLong();
    }
    // The names of the server (and section) by length, up to `bound` rows. Decides the rows
    // holding the keyword when it finds `wanted` of them or reaches the end.
    auto walk = [&](qint64 bound) -> bool {
        QString sql = QStringLiteral("select a.rowid, %1 from %2 a indexed by %3 where a.server_id "
                                     "= ?")
                          .arg(holds, t.table, t.lengthIndex);
        QVariantList params{keyword, serverId};
        if (sectionId) {
            sql += QStringLiteral(" and +a.section_id = ?");
            params << *sectionId;
        }
        sql += byLength + QStringLiteral(" limit %1").arg(bound);
        const QList<SqlRow> rows = c.query(sql, params);
        firstNamed.clear();
        for (const SqlRow &row : rows) {
            if (row.value(1).toInt() != 0)
                firstNamed << row.value(0).toLongLong();
            if (firstNamed.size() >= wanted)
                return true;
        }
        if (rows.size() < bound) {
            named = firstNamed;
            return true;
        }
        return false;
    };
    // The first `wanted` names holding the keyword by length, the walk reading rows until it
    // has them; fewer when it reaches the end. With the index only the proposed names are
    // read: their row ids are checked in the length index.
    auto firstHolding = [&](bool onlyProposed) {
        QString sql = QStringLiteral("select a.rowid from %1 a indexed by %2 where a.server_id = ?")
                          .arg(t.table, t.lengthIndex);
        QVariantList params{serverId};
        if (onlyProposed) {
            sql += QStringLiteral(" and ") + proposed;
            params << *nameTerms;
        }
        if (sectionId) {
            sql += QStringLiteral(" and +a.section_id = ?");
            params << *sectionId;
        }
        sql += QStringLiteral(" and ") + holds + byLength + QStringLiteral(" limit %1").arg(wanted);
        params << keyword;
        firstNamed = rowIdsOf(c.query(sql, params));
        if (firstNamed.size() < wanted)
            named = firstNamed;
    };
    // With the index, a few of the shortest names come first (collecting the many row ids it
    // proposes costs more than reading some rows), then the proposed names by length.
    if (proposedNames <= kSortedNamesUpTo)
        named = everyNamed();
    else if (!index || !walk(4 * wanted + 200))
        firstHolding(index.has_value());

    KeywordSearchRows out;
    const QList<qint64> &first = named ? *named : firstNamed;
    for (qint64 i = offset; i < std::min<qint64>(first.size(), wanted); ++i)
        out.rowIds << first.at(i);
    if (named && offset + out.rowIds.size() < wanted) {
        // The other matches after the names holding the keyword, in row-id order: straight from
        // the index, each row read only until the page is full.
        const qint64 skip = std::max<qint64>(offset - named->size(), 0);
        const qint64 needed = wanted - offset - out.rowIds.size();
        QVariantList params;
        QString sql;
        if (index) {
            sql = QStringLiteral("select a.rowid from %1 cross join %2 a on a.rowid = %1.rowid "
                                 "where %1 match ? and ")
                      .arg(*index, t.table);
            params << *allTerms;
        } else {
            sql = QStringLiteral("select a.rowid from %1 a where ").arg(t.table);
        }
        sql += literal + QStringLiteral(" and not ") + holds + scope;
        params << literalParams << keyword << scopeParams;
        sql += (index ? QStringLiteral(" order by %1.rowid").arg(*index)
                      : QStringLiteral(" order by a.rowid"))
            + QStringLiteral(" limit %1 offset %2").arg(needed).arg(skip);
        out.rowIds += rowIdsOf(c.query(sql, params));
    }
    out.more = out.rowIds.size() > limit;
    if (out.more)
        out.rowIds.resize(limit);
    return out;
}
