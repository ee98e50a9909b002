#pragma once

#include <QJsonValue>
#include <QString>

// The text form of a JSON scalar in a server's answer (an id or a name may come as a number or
// a flag): numbers with every digit, flags as "true"/"false", anything else as "null".
inline QString jsonScalarText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}
