#pragma once

#include <QString>

// A warning for the user from a part that cannot reach the toast layer itself (the store):
// fired on the event bus, shown by the app as a warning toast. The message is translated.
struct WarningNotice
{
    QString message;
    bool operator==(const WarningNotice &) const = default;
    QString toString() const
    {
        return QStringLiteral("WarningNotice { message: ") + message + u'}';
    }
};
