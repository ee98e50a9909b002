/*
 * Reads typed members out of JSON objects and turns Qt values back into JSON. The optional readers
 * do the lookup and the type check; the required readers and the plain fallback readers build on
 * them, so absent and null are treated alike and a wrong type throws even where a fallback is
 * given. Unreadable input surfaces as SettingsReadError, the library's parse errors included, so
 * callers handle one exception type.
 */
#include "core/settings/settings_json.h"

// The app holds three document models, each for one job. Stored forms (settings groups, the
// records' JSON, the server information) use nlohmann's order-keeping JSON (`Json`): the stored
// text keeps the key order of the to-JSON mappings, and reals keep their fraction part. Server
// answers in JSON are only read, with Qt's QJsonDocument, which tolerates what servers send and
// needs no order. XML answers (Subsonic, Plex, Audio Station) become an XmlElement tree.

namespace {

// Does not return, so callers can use the value right after their check without an else branch. A
// text where an integer belongs gives the message: "size" is not an integer (string).
[[noreturn]] void typeError(const char *key, const char *expected, const Json &value)
{
    throw SettingsReadError(QStringLiteral("\"%1\" is not %2 (%3)")
                                .arg(QString::fromUtf8(key), QString::fromUtf8(expected),
                                    QString::fromUtf8(value.type_name())));
}

// The single place that decides what missing means. The pointer refers into the given object, so
// it is valid only while that object lives unchanged.
const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        throw SettingsReadError(QStringLiteral("not an object"));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void missing(const char *key)
{
    throw SettingsReadError(
        QStringLiteral("required \"%1\" is missing").arg(QString::fromUtf8(key)));
}

} // namespace

bool jsonHas(const Json &object, const char *key)
{
    return member(object, key) != nullptr;
}

// The name in what serves only the error message. The result is the argument itself, not a copy,
// so the caller has to keep that value alive.
const Json &jsonObjectOf(const Json &value, const char *what)
{
    if (!value.is_object())
        typeError(what, "an object", value);
    return value;
}

std::optional<QString> jsonOptText(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        typeError(key, "a text", *v);
    return QString::fromStdString(v->get<std::string>());
}

QString jsonRequiredText(const Json &object, const char *key)
{
    auto v = jsonOptText(object, key);
    if (!v)
        missing(key);
    return *v;
}

// The fallback stands in for a missing member only: an empty stored text is returned as it is.
QString jsonText(const Json &object, const char *key, const QString &fallback)
{
    return jsonOptText(object, key).value_or(fallback);
}

std::optional<bool> jsonOptBool(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        typeError(key, "a boolean", *v);
    return v->get<bool>();
}

bool jsonRequiredBool(const Json &object, const char *key)
{
    auto v = jsonOptBool(object, key);
    if (!v)
        missing(key);
    return *v;
}

bool jsonBool(const Json &object, const char *key, bool fallback)
{
    return jsonOptBool(object, key).value_or(fallback);
}

// A number written with a fraction is refused even when it is whole: 2 is read, 2.0 throws.
std::optional<qint64> jsonOptInt(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        typeError(key, "an integer", *v);
    return v->get<qint64>();
}

qint64 jsonInt(const Json &object, const char *key, qint64 fallback)
{
    return jsonOptInt(object, key).value_or(fallback);
}

std::optional<double> jsonOptReal(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        typeError(key, "a number", *v);
    return v->get<double>();
}

double jsonReal(const Json &object, const char *key, double fallback)
{
    return jsonOptReal(object, key).value_or(fallback);
}

// Numbers return directly. A text is trimmed and parsed, so " 1.5 " gives 1.5. Other types are
// parsed from their JSON text, so true becomes the text "true" and throws rather than taking the
// fallback.
double jsonLenientReal(const Json &object, const char *key, double fallback)
{
    const Json *v = member(object, key);
    if (!v)
        return fallback;
    QString text;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string())
        text = QString::fromStdString(v->get<std::string>());
    else
        text = QString::fromStdString(v->dump());
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw SettingsReadError(
            QStringLiteral("\"%1\" is not a number: %2").arg(QString::fromUtf8(key), text));
    return value;
}

// An empty array gives an empty list, which differs from none. One element of another type rejects
// the whole list, so no partial result is returned.
std::optional<QStringList> jsonOptTextList(const Json &object, const char *key)
{
    const Json *v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        typeError(key, "a list", *v);
    QStringList out;
    for (const Json &element : *v) {
        if (!element.is_string())
            typeError(key, "a list of texts", element);
        out << QString::fromStdString(element.get<std::string>());
    }
    return out;
}

QStringList jsonTextList(const Json &object, const char *key)
{
    return jsonOptTextList(object, key).value_or(QStringList{});
}

std::optional<int> jsonOptEnumPosition(const Json &object, const char *key, int count)
{
    const auto v = jsonOptInt(object, key);
    if (!v)
        return std::nullopt;
    // The range is checked on the 64-bit value, before the narrowing to int, so a huge number
    // cannot wrap into a valid position. With count 3, position 2 passes while 3 and -1 throw.
    if (*v < 0 || *v >= count)
        throw SettingsReadError(QStringLiteral("\"%1\" position %2 is out of range")
                                    .arg(QString::fromUtf8(key))
                                    .arg(*v));
    return int(*v);
}

int jsonEnumPosition(const Json &object, const char *key, int count, int fallback)
{
    return jsonOptEnumPosition(object, key, count).value_or(fallback);
}

Json jsonValue(const QString &text)
{
    return Json(text.toStdString());
}

// None becomes an explicit null, which the optional readers turn back into none.
Json jsonValue(const std::optional<QString> &text)
{
    return text ? jsonValue(*text) : Json(nullptr);
}

Json jsonValue(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &t : texts)
        list.push_back(t.toStdString());
    return list;
}

Json jsonValue(const std::optional<QStringList> &texts)
{
    return texts ? jsonValue(*texts) : Json(nullptr);
}

// An empty text is invalid JSON and throws as well, so callers that accept one have to test for it
// first.
Json parseJsonText(const QString &text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::exception &e) {
        throw SettingsReadError(QString::fromUtf8(e.what()));
    }
}

// The indent of -1 puts everything on one line, and the false leaves non-ASCII characters
// unescaped.
QString jsonToText(const Json &value)
{
    // Replace rather than throw on invalid UTF-8: a text from a server must never stop a save.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
