#pragma once

#include "service/model/enums.h"

#include <QList>
#include <QVariantList>

#include <optional>

// The order in which the quality pages list the stream qualities: by rank, highest first
// (origin 200, high 100, higher 60, unknown 51, standard 50, low 10), unknown left out.
int audioQualityRank(AudioQuality quality);
// True when `a` goes before `b`.
bool compareAudioQualityRank(AudioQuality a, AudioQuality b);
bool isListedAudioQuality(AudioQuality quality);
QList<AudioQuality> sortedAudioQualities();
// The rows of a quality list: {quality: position, label, selected}; a row is selected when its
// rank equals the rank of `current` (none selects nothing).
QVariantList audioQualityRows(std::optional<AudioQuality> current);
