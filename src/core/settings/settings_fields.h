#pragma once

#include "core/settings/settings_json.h"
#include "core/value_notifier.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

// A settings group declared once: a table of its fields, each with its stored name, its member
// and the rule that reads and writes it. The member's initialiser in the group record is the
// field's default; reading starts from the default object, so a member that is missing from
// the stored object (absent or null) keeps it, unless the rule names another value for that
// case. The stored object lists the fields in table order, absent values as null.
//
// A rule R has `T read(const Json &object, const char *name, const T &current) const` (throws
// SettingsReadError where the stored value is unreadable) and `Json write(const T &) const`.

template <typename G> struct SettingsField
{
    const char *name;
    std::function<void(G &group, const Json &object)> read;
    std::function<Json(const G &group)> write;
};

template <typename G> using SettingsFields = std::vector<SettingsField<G>>;

namespace settings_detail {
template <typename T> const T &valueOf(const T &member)
{
    return member;
}
template <typename T> const T &valueOf(const ValueNotifier<T> &member)
{
    return member.value();
}
} // namespace settings_detail

template <typename G, typename M, typename Rule>
SettingsField<G> settingsField(const char *name, M G::*member, Rule rule)
{
    return {
        name,
        [name, member, rule](G &group, const Json &object) {
            group.*member = rule.read(object, name, settings_detail::valueOf(group.*member));
        },
        [member, rule](
            const G &group) { return rule.write(settings_detail::valueOf(group.*member)); },
    };
}

template <typename G> G readSettingsFields(const Json &object, const SettingsFields<G> &fields)
{
    G group;
    for (const SettingsField<G> &field : fields)
        field.read(group, object);
    return group;
}

template <typename G> Json writeSettingsFields(const G &group, const SettingsFields<G> &fields)
{
    Json object = Json::object();
    for (const SettingsField<G> &field : fields)
        object[field.name] = field.write(group);
    return object;
}

// The rules of plain values. `Strict` rules make the group unreadable when the member is
// missing; the others keep the default (or `whenMissing`).
namespace settings_rule {

struct Bool
{
    bool read(const Json &o, const char *name, bool current) const
    {
        return jsonBool(o, name, current);
    }
    Json write(bool value) const { return value; }
};

struct StrictBool
{
    bool read(const Json &o, const char *name, bool) const { return jsonRequiredBool(o, name); }
    Json write(bool value) const { return value; }
};

struct OptBool
{
    std::optional<bool> read(const Json &o, const char *name, const std::optional<bool> &) const
    {
        return jsonOptBool(o, name);
    }
    Json write(const std::optional<bool> &value) const { return jsonOpt(value); }
};

struct Int
{
    qint64 read(const Json &o, const char *name, qint64 current) const
    {
        return jsonInt(o, name, current);
    }
    Json write(qint64 value) const { return value; }
};

struct OptInt
{
    std::optional<qint64> read(const Json &o, const char *name, const std::optional<qint64> &) const
    {
        return jsonOptInt(o, name);
    }
    Json write(const std::optional<qint64> &value) const { return jsonOpt(value); }
};

// Any JSON number (an integer 2 reads as 2.0).
struct Real
{
    double read(const Json &o, const char *name, double current) const
    {
        return jsonReal(o, name, current);
    }
    Json write(double value) const { return value; }
};

// A number, or a text holding one ("1.5").
struct LenientReal
{
    double read(const Json &o, const char *name, double current) const
    {
        return jsonLenientReal(o, name, current);
    }
    Json write(double value) const { return value; }
};

struct OptReal
{
    std::optional<double> read(const Json &o, const char *name, const std::optional<double> &) const
    {
        return jsonOptReal(o, name);
    }
    Json write(const std::optional<double> &value) const { return jsonOpt(value); }
};

struct Text
{
    QString read(const Json &o, const char *name, const QString &current) const
    {
        return jsonText(o, name, current);
    }
    Json write(const QString &value) const { return jsonValue(value); }
};

struct OptText
{
    std::optional<QString> read(
        const Json &o, const char *name, const std::optional<QString> &) const
    {
        return jsonOptText(o, name);
    }
    Json write(const std::optional<QString> &value) const { return jsonValue(value); }
};

// Missing reads as the empty list.
struct TextList
{
    QStringList read(const Json &o, const char *name, const QStringList &) const
    {
        return jsonTextList(o, name);
    }
    Json write(const QStringList &value) const { return jsonValue(value); }
};

struct OptTextList
{
    std::optional<QStringList> read(
        const Json &o, const char *name, const std::optional<QStringList> &) const
    {
        return jsonOptTextList(o, name);
    }
    Json write(const std::optional<QStringList> &value) const { return jsonValue(value); }
};

// A time stored as whole seconds since the epoch, read as local time.
struct OptEpochSeconds
{
    std::optional<QDateTime> read(
        const Json &o, const char *name, const std::optional<QDateTime> &) const
    {
        if (const auto seconds = jsonOptInt(o, name))
            return QDateTime::fromSecsSinceEpoch(*seconds);
        return std::nullopt;
    }
    Json write(const std::optional<QDateTime> &value) const
    {
        return value ? Json(value->toSecsSinceEpoch()) : Json(nullptr);
    }
};

// An enumeration of `Count` values stored by position; a missing member keeps the default (or
// `whenMissing`), a position out of range makes the group unreadable.
template <typename E, int Count> struct Position
{
    std::optional<E> whenMissing;
    E read(const Json &o, const char *name, E current) const
    {
        return static_cast<E>(
            jsonEnumPosition(o, name, Count, storedPosition(whenMissing.value_or(current))));
    }
    Json write(E value) const { return storedPosition(value); }
};

// The same, but anything that is no position of a value reads as the default, without making
// the group unreadable.
template <typename E, int Count> struct LenientPosition
{
    E read(const Json &o, const char *name, E current) const
    {
        const auto it = o.find(name);
        if (it != o.end() && it->is_number_integer()) {
            const qint64 position = it->template get<qint64>();
            if (position >= 0 && position < Count)
                return static_cast<E>(position);
        }
        return current;
    }
    Json write(E value) const { return storedPosition(value); }
};

} // namespace settings_rule

// A group's two mappings, `fromJson` and `toJson`, are its field table read and written.
#define TONVALE_SETTINGS_GROUP(Group, table)                                                       \
    Group Group::fromJson(const Json &json)                                                        \
    {                                                                                              \
        return readSettingsFields(json, table());                                                  \
    }                                                                                              \
    Json Group::toJson() const                                                                     \
    {                                                                                              \
        return writeSettingsFields(*this, table());                                                \
    }
