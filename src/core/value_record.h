#pragma once

#include <QHash>
#include <QString>

#include <concepts>
#include <cstddef>
#include <variant>

// States, events and small records are values: two are equal when they are of the same class
// and their equality lists (the fields that matter, in order) compare equal; a state machine
// does not emit a state equal to its current one. A family of states is a std::variant of its
// classes, so "same class" is the variant's alternative and a subclass never equals a sibling.
// Each class writes `operator==` over exactly its equality list and a `toString()` text form
// for logs; the text form takes no part in equality.
template <typename T>
concept ValueRecord = std::equality_comparable<T> && requires(const T &value)
{
    {
        value.toString()
        } -> std::convertible_to<QString>;
};

// Hash of an equality list: equal values hash alike because the hash covers exactly the
// compared fields (or fewer).
inline size_t hashCombine(size_t seed)
{
    return seed;
}

template <typename First, typename... Rest>
size_t hashCombine(size_t seed, const First &first, const Rest &...rest)
{
    seed ^= size_t(qHash(first)) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return hashCombine(seed, rest...);
}

// Text form of whichever class a state family currently holds.
template <typename... Ts> QString toString(const std::variant<Ts...> &value)
{
    return std::visit([](const auto &v) { return v.toString(); }, value);
}
