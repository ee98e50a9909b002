#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// Three JSON/XML models, each in its own place: what the app stores (settings groups, stored
// entities) is written with this order-keeping JSON object, so the stored text keeps the key
// order of the to-JSON mappings and reals keep their fraction part (1.0 is not written as 1);
// server answers in JSON are read with Qt's QJsonDocument where they arrive, and XML answers
// through the small tree of service/model/xml_element.h.
using Json = nlohmann::ordered_json;

// A stored group (or one member of it) that cannot be read: wrong type, a required member
// missing, an enumeration position out of range, a number text that does not parse.
class SettingsReadError : public std::runtime_error
{
public:
    explicit SettingsReadError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// Member readers. "Missing" is an absent member or JSON null; a value of another JSON type is
// always an error, whatever the default.
bool jsonHas(const Json &object, const char *key); // present and not null
const Json &jsonObjectOf(const Json &value, const char *what);

QString jsonRequiredText(const Json &object, const char *key);
std::optional<QString> jsonOptText(const Json &object, const char *key);
QString jsonText(const Json &object, const char *key, const QString &fallback);

bool jsonRequiredBool(const Json &object, const char *key);
std::optional<bool> jsonOptBool(const Json &object, const char *key);
bool jsonBool(const Json &object, const char *key, bool fallback);

std::optional<qint64> jsonOptInt(const Json &object, const char *key);
qint64 jsonInt(const Json &object, const char *key, qint64 fallback);
// Reals accept any JSON number (an integer 2 reads as 2.0).
std::optional<double> jsonOptReal(const Json &object, const char *key);
double jsonReal(const Json &object, const char *key, double fallback);
// Reals that may also come as text ("1.5"): the value is turned into text and parsed.
double jsonLenientReal(const Json &object, const char *key, double fallback);

// Every element must be a text (null included is an error).
std::optional<QStringList> jsonOptTextList(const Json &object, const char *key);
QStringList jsonTextList(const Json &object, const char *key);

// An enumeration stored by its position: `count` values, position 0 .. count-1.
int jsonEnumPosition(const Json &object, const char *key, int count, int fallback);
std::optional<int> jsonOptEnumPosition(const Json &object, const char *key, int count);

template <typename E> E jsonEnum(const Json &object, const char *key, int count, E fallback)
{
    return static_cast<E>(jsonEnumPosition(object, key, count, static_cast<int>(fallback)));
}

// Writers.
Json jsonValue(const QString &text);
Json jsonValue(const std::optional<QString> &text);
Json jsonValue(const QStringList &texts);
Json jsonValue(const std::optional<QStringList> &texts);
template <typename T> Json jsonOpt(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}
template <typename E> int storedPosition(E value)
{
    return static_cast<int>(value);
}

// Decoding and encoding of a stored text.
Json parseJsonText(const QString &text); // throws SettingsReadError on invalid JSON
QString jsonToText(const Json &value);
