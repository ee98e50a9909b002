#pragma once

#include "service/model/enums.h"

#include <QString>

#include <variant>

// The years of a decade filter, both ends included (1990 to 1999).
struct DecadeRange
{
    int min = 0;
    int max = 0;

    static DecadeRange ofDecade(int firstYear) { return {firstYear, firstYear + 9}; }

    bool contains(qint64 year) const { return year >= min && year <= max; }

    bool operator==(const DecadeRange &) const = default;
    // "1990-1999"
    QString toString() const;
};

// The value of a list filter; which alternative a filter holds depends on its type
// (a keyword or id as text, a star count or duration as integer, a decade, an album type).
// Filters whose value is ignored (favorite, notPlayed...) hold std::monostate.
using ListFilterValue = std::variant<std::monostate, QString, qint64, DecadeRange, AlbumType>;

// One condition of a list request. Filters are plain values and never stored.
struct ListFilter
{
    FilterType type = FilterType::keyword;
    ListFilterValue value;

    bool operator==(const ListFilter &) const = default;
    QString toString() const;

    // The value as text where it is one, else none.
    std::optional<QString> text() const;
    std::optional<qint64> integer() const;
    std::optional<DecadeRange> decade() const;
    std::optional<AlbumType> albumType() const;
};
