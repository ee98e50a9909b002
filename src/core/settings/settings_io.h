#pragma once

#include "core/settings/settings_json.h"

#include <QString>

#include <functional>
#include <optional>

// The mechanism every settings group goes through: one JSON object as text under the group's
// key. The group records and their holders sit on top of these calls.

template <typename T> using FromJson = std::function<T(const Json &)>;

// The decoded object under `key`, or none when the store is closed, nothing is stored, the
// text is empty or the JSON is null. Throws SettingsReadError for a value that is no text,
// invalid JSON, or JSON that is not an object.
std::optional<Json> readSettingsObject(const QString &key);

// The record of the group under `key`, or none when nothing usable is stored; errors of the
// mapping propagate.
template <typename T> std::optional<T> readSettings(const QString &key, const FromJson<T> &fromJson)
{
    const std::optional<Json> object = readSettingsObject(key);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

// Logs "读取配置 <key> 失败: <error>" under "AppSettings".
void logSettingsReadFailure(const QString &key, const QString &error);

// Never fails: the default object when nothing is stored or reading fails (logged once).
template <typename T>
T readSettingsGroup(const QString &key, const FromJson<T> &fromJson, T fallback)
{
    try {
        if (std::optional<T> value = readSettings<T>(key, fromJson))
            return std::move(*value);
    } catch (const std::exception &e) {
        logSettingsReadFailure(key, QString::fromUtf8(e.what()));
    }
    return fallback;
}

// Writes the group's JSON as text under `key`; does nothing when the store is closed.
void saveSettings(const QString &key, const Json &object);
void removeSettings(const QString &key);

// The integer under "version"; 0 when missing, unreadable or the store is closed.
int configVersion();
void saveConfigVersion(int version);
