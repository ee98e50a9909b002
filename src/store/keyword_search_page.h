#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseConnection;

// One page of a keyword search over the songs, the albums or the artists, in relevance order:
// the rows whose name holds the keyword (case-sensitive) by the name's length, shortest first,
// then every other match; rows of one rank follow their row ids. A page reads only what it
// needs: the names holding the keyword are walked by length (an index of the names' lengths)
// when the keyword index says there are many, the other matches come in row-id order from the
// keyword index, and the rows of the page are the only ones read in full.
struct KeywordSearchTable
{
    QString table; // "song", "album", "artist"
    QString name; // the column ranked: "title", "name"
    QStringList matched; // the columns that match literally (LIKE, A to Z case-blind)
    QString trigramIndex; // keywords of three characters or more
    QString gramIndex; // one or two characters, one beyond ASCII
    QString lengthIndex; // (server_id, length(name))
};

struct KeywordSearchRows
{
    QList<qint64> rowIds; // the page's rows, in order
    bool more = false; // rows follow the page
};

// `indexed`: the keyword indexes follow the rows (a sync may have stopped the songs' ones);
// without them the rows are read alone, the same rows in the same order.
KeywordSearchRows keywordSearchRows(DatabaseConnection &connection, const KeywordSearchTable &table,
    const QString &keyword, const std::optional<QString> &sectionId, const QString &serverId,
    bool indexed, qint64 offset, qint64 limit);

// The keyword's terms for a keyword index: the trigram index's (`trigram`) or the short-keyword
// index's; none when that index does not know the keyword. `column`, when given, limits the
// terms to that column.
std::optional<QString> keywordSearchTerms(
    const QString &keyword, bool trigram, const std::optional<QString> &column = std::nullopt);

// The runs of three characters of the keyword that few rows of `table` hold, as terms of its
// trigram `index` (all of them required), when they are a part of the keyword's runs: the
// share of each run is measured by the row ids its first and last few hundred rows span (or
// by its rows, when fewer hold it). None when the keyword has fewer than two runs, or when
// every run (or none) is rare. Kept until the index changes.
std::optional<QString> rareRunTerms(DatabaseConnection &connection, const QString &index,
    const QString &table, const QString &keyword);
