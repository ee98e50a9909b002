#pragma once

#include <QString>

// Event-bus record: a new lyric for a song (from a lyric page, a generated translation or the
// audio file). Without `force` it only replaces a stored lyric that is empty or has no timed
// lines.
struct LyricsUpdateEvent
{
    QString songId; // store _id
    bool force = false;
    QString lyric;

    bool operator==(const LyricsUpdateEvent &) const = default;
};
