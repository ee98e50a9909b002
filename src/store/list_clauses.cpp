/*
 * Turns list filters and sort types into the WHERE and ORDER BY text of the song, album and artist
 * lists. Each of the three filter functions hands buildClause a lambda that maps one filter to a
 * condition and its values, and buildClause joins the conditions with AND. Filter values never
 * enter the SQL text: they travel beside it in a list whose order must match the order of the "?"
 * marks. Sorting looks a type up in one table that holds a song term and an album term side by
 * side.
 */
#include "store/list_clauses.h"

#include "store/short_keyword_tokenizer.h"

#include <QSet>

#include <stdexcept>

namespace {

// The leading space is needed, as this is appended straight after a "?". Without the clause LIKE
// has no escape character and would read the backslashes added to the patterns as text.
const QString kEscape = QStringLiteral(" escape '\\'");

double ratingFactor(MusicServerType type)
{
    return maxRatingFor(type) == 10 ? 2.0 : 1.0;
}

// Filters count in stars, the rating column in the server's scale: 4 stars become 8.0 where the
// scale ends at 10 and 4.0 elsewhere. A missing or non-integer value throws, since dropping the
// filter would silently widen the list.
double starsValue(const ListFilter &filter, MusicServerType type)
{
    const std::optional<qint64> stars = filter.integer();
    if (!stars)
        throw std::invalid_argument("stars filter value is not an integer");
    return double(*stars) * ratingFactor(type);
}

// Lowered because the conditions compare it with lower(column). A filter without text gives "%%",
// which matches any text that is not null.
QString keywordPattern(const ListFilter &filter)
{
    return containsPattern(filter.text().value_or(QString()).toLower());
}

// "%/id/%": the id columns hold the ids wrapped in "/", so the pattern matches one whole id.
QString idPattern(const ListFilter &filter)
{
    // The backslash goes first: replaced after the others, it would double the escapes just added.
    // "a_1" becomes "%/a\_1/%", which finds "/a_1/b/" but not "/a_12/".
    QString id = filter.text().value_or(QString());
    id.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    id.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    id.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QStringLiteral("%/") + id + QStringLiteral("/%");
}

// Text wins over a number. With neither, the result is a null QVariant; a comparison with NULL is
// never true in SQL, so the condition then matches no row instead of being left out.
QVariant textValue(const ListFilter &filter)
{
    if (const auto text = filter.text())
        return *text;
    if (const auto number = filter.integer())
        return *number;
    return {};
}

// One condition and its values; an empty text when the builder has none for the filter.
using Condition = std::pair<QString, QVariantList>;

// Walks the filters: conditions joined with " AND ", filters without a condition skipped.
template <typename F>
std::optional<SqlClause> buildClause(const QList<ListFilter> &filters, F conditionOf)
{
    QStringList parts;
    QVariantList values;
    for (const ListFilter &filter : filters) {
        Condition c = conditionOf(filter);
        if (c.first.isEmpty())
            continue;
        parts << c.first;
        values << c.second;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return SqlClause{parts.join(QStringLiteral(" AND ")), values};
}

// One row of the sort table. A sort type without an album order of its own still has an album
// term, create_time DESC, so both texts are always filled.
struct Term
{
    SortType type;
    const char *song;
    const char *album;
};

// Columns of a song term are written without alias; `songOrderTerm` adds it.
const Term kTerms[] = {
    {SortType::addTimeAsc, "create_time ASC", "create_time ASC"},
    {SortType::addTimeDesc, "create_time DESC", "create_time DESC"},
    {SortType::nameAsc, "title_alpha ASC", "title_alpha ASC"},
    {SortType::nameDesc, "title_alpha DESC", "title_alpha DESC"},
    {SortType::artistAsc, "artist_alpha, album_alpha ASC", "artist_alpha ASC"},
    {SortType::artistDesc, "artist_alpha DESC, album_alpha DESC", "artist_alpha DESC"},
    {SortType::random, "random()", "random()"},
    {SortType::albumAsc, "album_alpha ASC", "create_time DESC"},
    {SortType::albumDesc, "album_alpha DESC", "create_time DESC"},
    {SortType::starTimeAsc, "starred ASC", "create_time DESC"},
    {SortType::starTimeDesc, "starred DESC", "create_time DESC"},
    {SortType::publishTimeAsc, "year ASC", "year ASC"},
    {SortType::publishTimeDesc, "year DESC", "year DESC"},
    {SortType::playTimeAsc, "last_play_time ASC", "create_time DESC"},
    {SortType::playTimeDesc, "last_play_time DESC", "create_time DESC"},
    {SortType::playCountAsc, "play_count ASC", "create_time DESC"},
    {SortType::playCountDesc, "play_count DESC", "create_time DESC"},
    {SortType::ratingDesc, "rating DESC", "rating DESC"},
    {SortType::idAsc, "_id ASC", "_id ASC"},
    {SortType::idDesc, "_id DESC", "_id DESC"},
    {SortType::trackAsc, "disc_number, track, album_alpha ASC", "create_time DESC"},
    {SortType::trackDesc, "disc_number DESC, track DESC, album_alpha DESC", "create_time DESC"},
};

// A type missing from the table falls back to its second row, addTimeDesc. The position matters: a
// row inserted above it would change the fallback.
const Term &termOf(SortType type)
{
    for (const Term &t : kTerms)
        if (t.type == type)
            return t;
    return kTerms[1];
}

} // namespace

// The backslash is replaced first, for the same reason as in idPattern. "50%" gives "%50\%%": the
// outer signs are wildcards, the inner one is literal.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Slides a window of kIndexedKeyword code points over the keyword: "hello" gives "hel" AND "ell"
// AND "llo", each in double quotes, and "aaaa" gives a single term, since its two runs are equal.
QString keywordIndexTerms(const QString &keyword)
{
    const QList<uint> points = keyword.toUcs4();
    QStringList terms;
    QSet<QString> seen;
    for (qsizetype i = 0; i + kIndexedKeyword <= points.size(); ++i) {
        QString term = QString::fromUcs4(
            reinterpret_cast<const char32_t *>(points.constData() + i), kIndexedKeyword);
        if (seen.contains(term))
            continue;
        seen.insert(term);
        // Inside double quotes every character is literal but the quote itself, doubled.
        term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        terms << QLatin1Char('"') + term + QLatin1Char('"');
    }
    return terms.join(QStringLiteral(" AND "));
}

// Length is counted in code points, as in keywordIndexTerms, so the first branch has at least one
// term to match. The result only narrows the rows; the literal match must still be applied to
// them.
std::optional<SqlClause> keywordIndexCondition(const QString &keyword)
{
    if (keyword.toUcs4().size() >= kIndexedKeyword)
        return SqlClause{QStringLiteral("a.rowid in (select rowid from song_search where "
                                        "song_search match ?)"),
            {keywordIndexTerms(keyword)}};
    if (isShortGramKeyword(keyword))
        return SqlClause{QStringLiteral("a.rowid in (select rowid from song_gram where song_gram "
                                        "match ?)"),
            {shortGramTerm(keyword)}};
    return std::nullopt;
}

// The conditions name the song rows "a", so the query must use that alias. Filters of one type may
// repeat and are then all required. A type without a case here, such as albumType, adds no
// condition.
std::optional<SqlClause> songFilterClause(
    const QList<ListFilter> &filters, MusicServerType scale, bool keywordIndex)
{
    // An album's songs are found by the album's index, an artist's by the artists of the songs: the
    // server and section only check them (the "+" keeps the planner off the section's indexes,
    // which would walk the whole section).
    const QString checked
        = hasFilter(filters, FilterType::album) || hasFilter(filters, FilterType::artist)
        ? QStringLiteral("+")
        : QString();
    return buildClause(filters, [scale, keywordIndex, checked](const ListFilter &f) -> Condition {
        switch (f.type) {
        case FilterType::keyword: {
            const QString p = keywordPattern(f);
            // The parentheses keep the OR group whole once it is joined to other conditions with
            // AND. The pattern is bound four times, once for each column.
            Condition c{QStringLiteral("(lower(a.title) like ?%1 OR lower(a.album) like ?%1 OR "
                                       "lower(a.artist) like ?%1 OR lower(a.album_artist) like "
                                       "?%1)")
                            .arg(kEscape),
                {p, p, p, p}};
            // The index folds case in every script, the literal match in A to Z only: the
            // index proposes every row the match takes, and more.
            // The lowered keyword is what the rows are matched with. A keyword of one or two
            // characters names many rows: a page walks the index of its order and meets its
            // rows sooner than it could read and sort every row the index proposes.
            const QString lowered = f.text().value_or(QString()).toLower();
            const std::optional<SqlClause> index
                = keywordIndex && lowered.toUcs4().size() >= kIndexedKeyword
                ? keywordIndexCondition(lowered)
                : std::nullopt;
            // The index condition goes in front, so its value must too: "hello" binds five values,
            // the index terms first and then the pattern four times.
            if (index) {
                c.first = index->first + QStringLiteral(" and ") + c.first;
                c.second = index->second + c.second;
            }
            return c;
        }
        case FilterType::stars:
            return {QStringLiteral("a.rating = ?"), {starsValue(f, scale)}};
        case FilterType::favorite:
            return {QStringLiteral("a.starred is not null"), {}};
        case FilterType::artist: {
            // The artists of the songs hold each id of both lists: the artist's songs are a
            // range of their key. A value of several ids ("a/b") matches them in a row, as the
            // stored list holds them.
            const QString id = f.text().value_or(QString());
            if (!id.contains(QLatin1Char('/')))
                return {QStringLiteral("a.rowid in (select song_rowid from song_artist where "
                                       "artist_id = ?)"),
                    {id}};
            // "a/b" becomes "%/a/b/%", which finds "/a/b/c/" but not "/a/x/b/".
            const QString p = idPattern(f);
            return {
                QStringLiteral("(a.artist_id like ?%1 OR a.album_artist_id like ?%1)").arg(kEscape),
                {p, p}};
        }
        case FilterType::album:
            return {QStringLiteral("a.album_id = ?"), {textValue(f)}};
        case FilterType::fileType:
            return {QStringLiteral("a.suffix = ?"), {f.text().value_or(QString()).toLower()}};
        // An opening parenthesis with a closing one later in the title is enough, as in "Song
        // (Live)". The percent signs are wildcards here, so no escape is given.
        case FilterType::multipleVersions:
            return {QStringLiteral("a.title like ?"), {QStringLiteral("%(%)")}};
        case FilterType::decade:
            // Both years are inclusive. A value that yields no decade drops the filter; it does
            // not empty the list.
            if (const auto d = f.decade())
                return {QStringLiteral("a.year >= ? AND a.year <= ?"), {d->min, d->max}};
            return {};
        case FilterType::maxDuration:
            return {QStringLiteral("a.duration <= ?"), {textValue(f)}};
        case FilterType::serverId:
            return {checked + QStringLiteral("a.server_id = ?"), {textValue(f)}};
        case FilterType::sectionId:
            return {checked + QStringLiteral("a.section_id = ?"), {textValue(f)}};
        case FilterType::notPlayed:
            return {QStringLiteral("a.play_count = 0"), {}};
        default:
            return {};
        }
    });
}

// Works as songFilterClause does, but on columns without an alias and without the keyword index.
std::optional<SqlClause> albumFilterClause(const QList<ListFilter> &filters, MusicServerType scale)
{
    return buildClause(filters, [scale](const ListFilter &f) -> Condition {
        switch (f.type) {
        case FilterType::keyword: {
            const QString p = keywordPattern(f);
            return {QStringLiteral("(lower(title) like ?%1 OR lower(artist) like ?%1 OR "
                                   "lower(album_artist) like ?%1)")
                        .arg(kEscape),
                {p, p, p}};
        }
        case FilterType::stars:
            return {QStringLiteral("rating = ?"), {starsValue(f, scale)}};
        case FilterType::favorite:
            return {QStringLiteral("starred is not null"), {}};
        case FilterType::artist: {
            const QString p = idPattern(f);
            return {QStringLiteral("(artist_id like ?%1 OR album_artist_id like ?%1)").arg(kEscape),
                {p, p}};
        }
        case FilterType::albumType:
            // A missing value becomes -1, which no case handles, so the filter is then skipped.
            // The type is judged from the row: 1 song makes a track, 100 or more a compilation,
            // and an album of 12 is neither.
            switch (f.albumType().value_or(AlbumType(-1))) {
            case AlbumType::track:
                return {QStringLiteral("song_count = 1"), {}};
            case AlbumType::live:
                return {QStringLiteral("(title like ? OR title like ?)"),
                    {QStringLiteral("%(live)%"), QStringLiteral("%（live）%")}};
            case AlbumType::compilation:
                return {QStringLiteral("song_count >= 100"), {}};
            }
            return {};
        case FilterType::decade:
            if (const auto d = f.decade())
                return {QStringLiteral("year >= ? AND year <= ?"), {d->min, d->max}};
            return {};
        case FilterType::serverId:
            return {QStringLiteral("server_id = ?"), {textValue(f)}};
        case FilterType::serverType:
            return {QStringLiteral("server_type = ?"), {textValue(f)}};
        case FilterType::sectionId:
            return {QStringLiteral("section_id = ?"), {textValue(f)}};
        default:
            return {};
        }
    });
}

std::optional<SqlClause> artistFilterClause(const QList<ListFilter> &filters, MusicServerType scale)
{
    return buildClause(filters, [scale](const ListFilter &f) -> Condition {
        switch (f.type) {
        case FilterType::keyword:
            return {QStringLiteral("lower(name) like ?") + kEscape, {keywordPattern(f)}};
        case FilterType::stars:
            return {QStringLiteral("rating = ?"), {starsValue(f, scale)}};
        case FilterType::favorite:
            return {QStringLiteral("starred is not null"), {}};
        case FilterType::serverId:
            return {QStringLiteral("server_id = ?"), {textValue(f)}};
        case FilterType::sectionId:
            return {QStringLiteral("section_id = ?"), {textValue(f)}};
        default:
            return {};
        }
    });
}

// Each column needs the alias, not just the start of the term: artistAsc with "a" becomes
// "a.artist_alpha, a.album_alpha ASC". The split relies on the table writing ", " between columns.
// random() is a function call and would not parse with an alias in front.
QString songOrderTerm(SortType type, const QString &alias)
{
    const QString term = QLatin1String(termOf(type).song);
    if (alias.isEmpty() || type == SortType::random)
        return term;
    QStringList parts = term.split(QStringLiteral(", "));
    for (QString &part : parts)
        part.prepend(alias + QLatin1Char('.'));
    return parts.join(QStringLiteral(", "));
}

QString albumOrderTerm(SortType type)
{
    return QLatin1String(termOf(type).album);
}

// Earlier types take precedence and later ones break ties. A random type anywhere in the list
// drops the rest: nameAsc with random gives "random()".
QString songOrder(const QList<SortType> &types, const QString &alias)
{
    if (types.contains(SortType::random))
        return QStringLiteral("random()");
    if (types.isEmpty())
        return songOrderTerm(SortType::addTimeDesc, alias);
    QStringList terms;
    for (SortType t : types)
        terms << songOrderTerm(t, alias);
    return terms.join(QStringLiteral(", "));
}

QString albumOrder(const QList<SortType> &types)
{
    if (types.isEmpty())
        return albumOrderTerm(SortType::addTimeDesc);
    QStringList terms;
    for (SortType t : types)
        terms << albumOrderTerm(t);
    return terms.join(QStringLiteral(", "));
}

bool hasFilter(const QList<ListFilter> &filters, FilterType type)
{
    return findFilter(filters, type).has_value();
}

// The first filter of the type wins. It is returned as a copy, so the result does not depend on
// the list staying alive.
std::optional<ListFilter> findFilter(const QList<ListFilter> &filters, FilterType type)
{
    for (const ListFilter &f : filters)
        if (f.type == type)
            return f;
    return std::nullopt;
}
