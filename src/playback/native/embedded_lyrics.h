#pragma once

#include <optional>
#include <string>

// The lyric embedded in an audio file, as UTF-8: ID3v2 USLT (else SYLT, written as LRC time
// tags) in MP3, AIFF, WAV and FLAC files, the Xiph comment LYRICS (or UNSYNCEDLYRICS) of FLAC,
// Ogg Vorbis and Opus, the MP4 "©lyr" atom, and the LYRICS property of any other tag TagLib
// reads. None when the file carries none; throws std::runtime_error for a file TagLib cannot
// open.
std::optional<std::string> readEmbeddedLyrics(const std::string &path);

// "[mm:ss.SSS]" for a time in milliseconds; minutes do not wrap at 60.
std::string lrcTimeTag(long long milliseconds);
