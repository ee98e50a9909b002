#pragma once

#include "service/model/enums.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a field value is written inside a record's text form: absent values as "null", flags as
// "true"/"false", reals always with a fraction part ("0.0"), dates as ISO 8601 text with
// milliseconds, enumeration values as "Type.name".
namespace TextForm {

inline QString of(const QString &value)
{
    return value;
}
inline QString of(const char *value)
{
    return QString::fromUtf8(value);
}
inline QString of(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString of(int value)
{
    return QString::number(value);
}
inline QString of(qint64 value)
{
    return QString::number(value);
}
QString of(double value);
QString of(const QDateTime &value);

template <AppEnum E> QString of(E value)
{
    return enumText(value);
}

template <typename T> QString of(const std::optional<T> &value)
{
    return value ? of(*value) : QStringLiteral("null");
}

// A list of texts joined with "/" (artists, ids).
inline QString joined(const QStringList &values)
{
    return values.join(QLatin1Char('/'));
}

} // namespace TextForm
