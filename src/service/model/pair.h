#pragma once

#include "service/model/text_form.h"

#include <QHashFunctions>
#include <QString>

// Two values. Only `first` takes part in equality (and so in the hash): a query clause with its
// bound values, or a cover address with its file, is identified by the first value.
template <typename First, typename Second> struct Pair
{
    First first{};
    Second second{};

    bool operator==(const Pair &other) const { return first == other.first; }

    QString toString() const
    {
        return u"Pair{first: " % TextForm::of(first) % u", second: " % TextForm::of(second) % u"}";
    }
};

template <typename First, typename Second>
size_t qHash(const Pair<First, Second> &pair, size_t seed = 0)
{
    return qHash(pair.first, seed);
}
