/*
 * Finds the lyric stored in an audio file by asking TagLib which kind of file it opened and
 * handing the matching tag to one of the readers below. Those readers return the first text that
 * is not blank, or nothing, so a caller can go on to the next source, as FLAC does from its Xiph
 * comment to its ID3v2 tag. A missing lyric is an empty result; only a file that cannot be opened
 * throws.
 */
#include "playback/native/embedded_lyrics.h"

#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Blank text counts as no lyric, so the search goes on past it. The strip is for the test alone:
// the text returned keeps its own leading and trailing space.
std::optional<std::string> nonEmpty(const TagLib::String &text)
{
    if (text.stripWhiteSpace().isEmpty())
        return std::nullopt;
    return text.to8Bit(true);
}

std::optional<std::string> fromSynchronized(const TagLib::ID3v2::SynchronizedLyricsFrame &frame)
{
    // Times counted in MPEG frames cannot become time tags without the frame rate.
    if (frame.timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds)
        return std::nullopt;
    std::string lrc;
    for (const auto &line : frame.synchedText()) {
        lrc += lrcTimeTag(line.time);
        // A line break inside one entry would start a line without a tag.
        std::string text = line.text.to8Bit(true);
        for (char &c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        lrc += text;
        lrc += '\n';
    }
    // Each entry adds at least its tag and a line break, so this is empty only when the frame
    // holds no entries.
    return lrc.empty() ? std::nullopt : std::optional<std::string>(lrc);
}

std::optional<std::string> fromId3v2(TagLib::ID3v2::Tag *tag)
{
    if (!tag)
        return std::nullopt;
    // A blank USLT frame does not end the search: the next USLT is tried, then the SYLT frames.
    for (TagLib::ID3v2::Frame *frame : tag->frameList("USLT"))
        if (auto *uslt = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame *>(frame))
            if (auto text = nonEmpty(uslt->text()))
                return text;
    for (TagLib::ID3v2::Frame *frame : tag->frameList("SYLT"))
        if (auto *sylt = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame *>(frame))
            if (auto text = fromSynchronized(*sylt))
                return text;
    return std::nullopt;
}

std::optional<std::string> fromXiph(TagLib::Ogg::XiphComment *comment)
{
    if (!comment)
        return std::nullopt;
    const TagLib::Ogg::FieldListMap &fields = comment->fieldListMap();
    for (const char *key : {"LYRICS", "UNSYNCEDLYRICS"}) {
        const auto it = fields.find(key);
        if (it == fields.end())
            continue;
        for (const TagLib::String &value : it->second)
            if (auto text = nonEmpty(value))
                return text;
    }
    return std::nullopt;
}

std::optional<std::string> fromMp4(TagLib::MP4::Tag *tag)
{
    if (!tag || !tag->contains("\251lyr"))
        return std::nullopt;
    for (const TagLib::String &value : tag->item("\251lyr").toStringList())
        if (auto text = nonEmpty(value))
            return text;
    return std::nullopt;
}

std::optional<std::string> fromProperties(TagLib::File *file)
{
    const TagLib::PropertyMap properties = file->properties();
    const auto it = properties.find("LYRICS");
    if (it == properties.end())
        return std::nullopt;
    for (const TagLib::String &value : it->second)
        if (auto text = nonEmpty(value))
            return text;
    return std::nullopt;
}

} // namespace

std::string lrcTimeTag(long long milliseconds)
{
    if (milliseconds < 0)
        milliseconds = 0;
    char tag[32];
    // 3725042 ms gives 62 minutes, 5 seconds and 42 ms: "[62:05.042]".
    std::snprintf(tag, sizeof tag, "[%02lld:%02lld.%03lld]", milliseconds / 60000,
        (milliseconds / 1000) % 60, milliseconds % 1000);
    return tag;
}

std::optional<std::string> readEmbeddedLyrics(const std::string &path)
{
    // False skips the audio properties such as length and bitrate, as only the tags are needed.
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull() || !ref.file() || !ref.file()->isValid())
        throw std::runtime_error("not an audio file TagLib can read: " + path);
    TagLib::File *file = ref.file();
    // False asks TagLib not to create a missing tag; fromId3v2 takes a null tag as no lyric.
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file))
        return fromId3v2(mpeg->ID3v2Tag(false));
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        if (auto text = fromXiph(flac->xiphComment(false)))
            return text;
        return fromId3v2(flac->ID3v2Tag(false));
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file))
        return fromMp4(mp4->tag());
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(file))
        return fromId3v2(aiff->tag());
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file))
        return fromId3v2(wav->ID3v2Tag());
    // Ogg formats such as Vorbis and Opus share this tag class, so one test of the tag covers them
    // without naming each file class.
    if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(file->tag()))
        return fromXiph(xiph);
    return fromProperties(file);
}
