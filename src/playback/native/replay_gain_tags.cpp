/*
 * Reads the track and album gain and peak from a file's tags through TagLib's format-independent
 * property map. A tag that is absent or holds no number leaves its field empty, while a file
 * TagLib cannot open throws.
 */
#include "playback/native/replay_gain_tags.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

std::optional<double> replayGainNumber(const std::string &text)
{
    const char *start = text.c_str();
    while (*start == ' ' || *start == '\t')
        ++start;
    if (*start == '+')
        ++start; // strtod takes a sign, but not "+-"
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success.
    errno = 0;
    // Parsing stops at the first character that is no part of the number, so "-6.50 dB" gives
    // -6.5.
    const double value = std::strtod(start, &end);
    // "inf" and "nan" parse without an error, hence the finite test.
    if (end == start || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ReplayGainTags readReplayGainTags(const std::string &path)
{
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull() || !ref.file() || !ref.file()->isValid())
        throw std::runtime_error("not an audio file TagLib can read: " + path);
    const TagLib::PropertyMap properties = ref.file()->properties();
    const auto number = [&properties](const char *key) -> std::optional<double> {
        const auto it = properties.find(key);
        if (it == properties.end() || it->second.isEmpty())
            return std::nullopt;
        return replayGainNumber(it->second.front().to8Bit(true));
    };
    ReplayGainTags tags;
    tags.trackGain = number("REPLAYGAIN_TRACK_GAIN");
    tags.trackPeak = number("REPLAYGAIN_TRACK_PEAK");
    tags.albumGain = number("REPLAYGAIN_ALBUM_GAIN");
    tags.albumPeak = number("REPLAYGAIN_ALBUM_PEAK");
    return tags;
}
