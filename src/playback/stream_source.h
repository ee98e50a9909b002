#pragma once

#include "playback/audio_info.h"
#include "service/model/enums.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Where a queue item's audio comes from.

// The local file that holds, or will hold, the item's audio (it need not exist): a download
// in the music save directory, else a copy in the song cache under the item's id.
QString audioCacheFilePath(const AudioInfo &item);

// The quality to ask the server for: the host line's own quality, else the network's setting.
AudioQuality audioStreamQuality(const AudioInfo &item);

// The stream URL that the item's own music service builds; none when its server is gone.
QCoro::Task<std::optional<QString>> audioStreamUrl(AudioInfo item);

// How a part asks for an item's stream URL (audioStreamUrl in the app).
using StreamUrlFunction = std::function<QCoro::Task<std::optional<QString>>(AudioInfo item)>;
