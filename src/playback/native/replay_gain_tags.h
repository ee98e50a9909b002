#pragma once

#include <optional>
#include <string>

// The replay gain tags of an audio file, as TagLib's property map names them
// (REPLAYGAIN_TRACK_GAIN, REPLAYGAIN_TRACK_PEAK, REPLAYGAIN_ALBUM_GAIN, REPLAYGAIN_ALBUM_PEAK):
// gains in dB ("-6.50 dB"), peaks as linear amplitudes. A tag that is absent or does not read
// as a number is none.
struct ReplayGainTags
{
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;
};

// Throws std::runtime_error for a file TagLib cannot open.
ReplayGainTags readReplayGainTags(const std::string &path);

// The number a gain or peak tag starts with ("-6.50 dB", "+1.2dB", "0.988"); none when it
// starts with none or is not finite.
std::optional<double> replayGainNumber(const std::string &text);
