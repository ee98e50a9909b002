/*
 * Turns the JSON object of a version file into a VersionInfo, or throws std::invalid_argument at
 * the first key that does not fit. The helpers build on each other: one demands presence, the
 * others add the type. A caller never sees a partly filled result.
 */
#include "service/custom/version_info.h"

#include <QJsonArray>

#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void mistyped(const char *key, const char *type)
{
    throw std::invalid_argument(std::string("\"") + key + "\" is not " + type);
}

// Only an absent key is refused here. An explicit null passes and is then caught by the caller's
// type check, so it is reported as mistyped, not as missing.
QJsonValue required(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        throw std::invalid_argument(std::string("\"") + key + "\" is missing");
    return value;
}

QString requiredText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = required(json, key);
    if (!value.isString())
        mistyped(key, "a text");
    return value.toString();
}

QStringList requiredTexts(const QJsonObject &json, const char *key)
{
    const QJsonValue value = required(json, key);
    if (!value.isArray())
        mistyped(key, "a list");
    QStringList texts;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isString())
            throw std::invalid_argument(std::string("an entry of \"") + key + "\" is not a text");
        texts << entry.toString();
    }
    return texts;
}

} // namespace

VersionInfo VersionInfo::fromJson(const QJsonObject &json)
{
    VersionInfo info;
    info.version = requiredText(json, "version");
    const QJsonValue build = required(json, "build");
    const double number = build.toDouble();
    // JSON has one number type: a build is a whole number within an int.
    if (!build.isDouble() || std::trunc(number) != number || number < INT_MIN || number > INT_MAX)
        mistyped("build", "an integer");
    info.build = int(number);
    // Called only for its check: the key must be present and a text, but its value is not kept.
    requiredText(json, "updateAt");
    info.list = requiredTexts(json, "list");
    info.enList = requiredTexts(json, "enList");
    return info;
}
