/*
 * Ranks the stream qualities and builds the selectable rows from them. sortedAudioQualities()
 * orders by rank and drops the unlisted one, and audioQualityRows() adds the label and the
 * selection mark.
 */
#include "pages/settings/audio_quality_list.h"

#include "store/download/download_task.h"

#include <QVariantMap>

#include <algorithm>

int audioQualityRank(AudioQuality quality)
{
    switch (quality) {
    case AudioQuality::origin:
        return 200;
    case AudioQuality::high:
        return 100;
    case AudioQuality::standard:
        return 50;
    case AudioQuality::low:
        return 10;
    case AudioQuality::higher:
        return 60;
    case AudioQuality::unknown:
        return 51;
    }
    // Reached only by a number outside the enumerators, which then ranks like `unknown`.
    return 51;
}

bool compareAudioQualityRank(AudioQuality a, AudioQuality b)
{
    // Strictly greater, so equal ranks compare false both ways, as std::stable_sort requires.
    return audioQualityRank(b) < audioQualityRank(a);
}

bool isListedAudioQuality(AudioQuality quality)
{
    return quality != AudioQuality::unknown;
}

QList<AudioQuality> sortedAudioQualities()
{
    // A new quality must be added here as well as in the rank switch, or no list shows it. The
    // result is origin, high, higher, standard, low.
    QList<AudioQuality> all{AudioQuality::origin, AudioQuality::high, AudioQuality::standard,
        AudioQuality::low, AudioQuality::higher, AudioQuality::unknown};
    std::stable_sort(all.begin(), all.end(), compareAudioQualityRank);
    all.removeIf([](AudioQuality q) { return !isListedAudioQuality(q); });
    return all;
}

QVariantList audioQualityRows(std::optional<AudioQuality> current)
{
    QVariantList rows;
    for (const AudioQuality quality : sortedAudioQualities()) {
        rows << QVariantMap{{QStringLiteral("quality"), int(quality)},
            {QStringLiteral("label"), audioQualityLabel(quality)},
            {QStringLiteral("selected"),
                current && audioQualityRank(*current) == audioQualityRank(quality)}};
    }
    return rows;
}
