#pragma once

#include "service/model/song_record.h"

#include <QString>

// What a song row shows of its song; the row view only draws these.

// Neither a size nor a duration: the row takes the orange accent and its badge reads
// "Unknown Duration".
bool songHasUnknownDuration(const SongRecord &song);
// A downloaded file is recorded for the song.
bool songHasLocalFile(const SongRecord &song);
// The format (the local file's extension, else the suffix), the bit rate with "K" (not in local
// lists) and the local file size, joined by one blank; "Unknown Duration" alone for a song
// without size and duration.
QString songInfoBadgeText(const SongRecord &song, bool localMode);
// A bit rate in kbit/s, whether the server sent kbit/s or bit/s.
qint64 bitRateKbps(qint64 bitRate);
// The duration as "m:ss" or "h:mm:ss"; "Unknown Duration" without one (empty when the badge
// says so already).
QString songDurationText(const SongRecord &song);
// The artist names joined with "/" and the album, " - " between them when both are there.
QString songArtistsAlbumText(const SongRecord &song);
// The row's label: its 1-based position, or in album lists the track number (1 without one).
QString songRowLabel(const SongRecord &song, qsizetype row, bool albumMode);
// The rating entry a context menu checks: 5 to 1 stars, 0 for "no rating".
int checkedRatingStars(qint64 rating, int divisor);
// "Unknown Duration" in the current language.
QString unknownDurationText();
