/*
 * Turns the time between two moments into a translated phrase, each unit being divided down from a
 * smaller one, so that parts of a unit are dropped.
 */
#include "core/i18n/relative_time.h"

#include <QCoreApplication>

QString relativeTimePhrase(const QDateTime &then, const QDateTime &now)
{
    // An invalid time counts as no distance and reads "a moment ago".
    const qint64 seconds = then.isValid() && now.isValid() ? then.secsTo(now) : 0;
    const int minutes = int(seconds / 60);
    const int hours = minutes / 60;
    const int days = hours / 24;
    // Months and years both come from days: 45 days are 1 month, 364 days 12 months, 400 days 1
    // year.
    const int months = days / 30;
    const int years = days / 365;
    if (minutes < 1)
        return QCoreApplication::translate("RelativeTime", "a moment ago");
    if (hours < 1)
        return QCoreApplication::translate("RelativeTime", "%n minute(s) ago", nullptr, minutes);
    if (days < 1)
        return QCoreApplication::translate("RelativeTime", "%n hour(s) ago", nullptr, hours);
    if (days < 30)
        return QCoreApplication::translate("RelativeTime", "%n day(s) ago", nullptr, days);
    if (days < 365)
        return QCoreApplication::translate("RelativeTime", "%n month(s) ago", nullptr, months);
    return QCoreApplication::translate("RelativeTime", "%n year(s) ago", nullptr, years);
}
