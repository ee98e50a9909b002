#pragma once

#include "store/sql_row.h"

#include <QDateTime>

#include <optional>

// The stored forms of values that every table shares, and the readers of one column.

// Items joined with "/" and wrapped in "/" (/A/B/), so a list query can match one whole item.
QString wrapList(const QStringList &items);
// Null when the list is empty (the columns that may be null).
QVariant wrapListOrNull(const QStringList &items);
// Null gives an empty list; else the first and last character are dropped and the rest split at
// "/". A name holding "/" (AC/DC) therefore comes back as two names: the stored form cannot
// tell them apart.
QStringList unwrapList(const QVariant &value);
// ISO 8601 with milliseconds, "Z" only for UTC (2024-03-05T10:07:09.120Z); a time with another
// offset is written as local time.
QString toDateText(const QDateTime &time);
QVariant dateOrNull(const std::optional<QDateTime> &time);
// No value for null, empty or malformed text; a time with a zone is converted to local time.
std::optional<QDateTime> parseDateOrNull(const QVariant &value);
// Every run of decimal digits left-padded with "0" to ten characters (Track 2 → Track 0000000002).
QString padDigitRuns(const QString &text);

// Readers of one column; a required column that is null or of another type throws DatabaseError.
QString requiredText(const SqlRow &row, const QString &column);
qint64 requiredInt(const SqlRow &row, const QString &column);
std::optional<QString> optionalText(const SqlRow &row, const QString &column);
std::optional<qint64> optionalInt(const SqlRow &row, const QString &column);
std::optional<double> optionalReal(const SqlRow &row, const QString &column);
// Flags read as true exactly when the stored value is 1.
bool readFlag(const SqlRow &row, const QString &column);

// Null for none.
QVariant textOrNull(const std::optional<QString> &text);
QVariant intOrNull(const std::optional<qint64> &value);
