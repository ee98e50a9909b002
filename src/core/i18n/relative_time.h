#pragma once

#include <QDateTime>
#include <QString>

// How long ago a moment was, as a phrase in the app's language: "a moment ago" under a minute,
// then whole minutes, hours, days, months (30 days) and years (365 days). A moment after `now`
// (a clock set wrong somewhere) reads "a moment ago" as well.
QString relativeTimePhrase(const QDateTime &then, const QDateTime &now);
