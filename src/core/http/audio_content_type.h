#pragma once

#include <QStringView>

// Whether an answer of this Content-Type may be audio. Audio comes under many names
// ("audio/flac", "application/ogg", "video/mp4", "application/x-flac", "application/octet-stream"),
// while the error pages of servers come as text, JSON, XML or HTML (a Subsonic error is a
// 200 answer with a JSON or XML body): those are refused, anything else is taken. An empty
// type says nothing and is taken.
bool mayBeAudioContentType(QStringView contentType);
