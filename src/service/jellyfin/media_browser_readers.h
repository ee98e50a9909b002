#pragma once

#include <QJsonArray>
#include <QString>

// Readers of Jellyfin and Emby answers.

// "[mm:ss.SSS] " for a start `ms` milliseconds into the song. Minutes keep counting past the
// hour ([62:03.500]), so a long recording's lines stay in order.
QString lyricTimeTag(qint64 ms);

// LRC text of a list of lyric lines: each line's "Text" behind the time tag of its start
// member (ticks of 100 ns; "Start" on Jellyfin, "StartPositionTicks" on Emby), or the text alone
// for a line without a start. Lines are joined by "\n"; entries that are not objects are
// skipped.
QString mediaBrowserLyricsToLrc(const QJsonArray &lines, const QString &startMember);

// True when a server version is older than `reference`. Missing parts count as 0 and each part
// is read by its leading digits, so "10.11.0-rc1" reads as 10.11.0 and "10.9" as 10.9.0.
bool isVersionOlder(const QString &version, const QString &reference);
