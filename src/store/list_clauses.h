#pragma once

#include "service/model/enums.h"
#include "service/model/list_filter.h"
#include "service/model/pair.h"

#include <QList>
#include <QVariantList>

#include <optional>

// WHERE clauses and ORDER BY terms of the store's list queries. The SQL text is made only of
// the fixed pieces below; every value (keyword, id, year, rating) is a bound parameter. Keywords
// and ids match literally: "%", "_" and "\" in them are escaped for LIKE ... ESCAPE '\'.
using SqlClause = Pair<QString, QVariantList>;

// "%" + the text with LIKE's wildcards escaped + "%".
QString containsPattern(const QString &text);

// The keyword as terms of the songs' keyword index: each run of three characters of it, all of
// them required (empty for a keyword shorter than that). The index holds no positions, so a
// row holding every run (in any order or column) is proposed; the literal match decides.
QString keywordIndexTerms(const QString &keyword);
// The index knows texts by their runs of three characters: a shorter keyword is matched on the
// rows alone.
constexpr qsizetype kIndexedKeyword = 3;
// The condition on song rows "a" that proposes the rows which may hold the keyword, from the
// keyword index that knows keywords of its length (the trigram index from three characters,
// the short-keyword index for one or two of which one is beyond ASCII), with its one parameter;
// none when neither knows it. `keyword` is the text the literal match looks for.
std::optional<SqlClause> keywordIndexCondition(const QString &keyword);

// `ratingScaleOf` decides the factor of a stars filter: stars × 2 where that server kind rates
// out of 10. A stars filter whose value is no integer throws std::invalid_argument. With
// `keywordIndex` (the songs' keyword index is current), a keyword filter of three characters or
// more first looks up the rows the trigram index proposes, then matches them literally.
std::optional<SqlClause> songFilterClause(const QList<ListFilter> &filters,
    MusicServerType ratingScaleOf = MusicServerType::subsonic, bool keywordIndex = false);
std::optional<SqlClause> albumFilterClause(
    const QList<ListFilter> &filters, MusicServerType ratingScaleOf = MusicServerType::subsonic);
std::optional<SqlClause> artistFilterClause(
    const QList<ListFilter> &filters, MusicServerType ratingScaleOf = MusicServerType::subsonic);

// The order term of one sort type; `alias` ("a") prefixes every song column.
QString songOrderTerm(SortType type, const QString &alias = {});
QString albumOrderTerm(SortType type);
// A list of sort types: songs order by "random()" alone when the list holds random; albums
// join every term. An empty list gives the default (newest first).
QString songOrder(const QList<SortType> &types, const QString &alias = {});
QString albumOrder(const QList<SortType> &types);

bool hasFilter(const QList<ListFilter> &filters, FilterType type);
std::optional<ListFilter> findFilter(const QList<ListFilter> &filters, FilterType type);
