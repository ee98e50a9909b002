/*
 * Makes half-second tones with ffmpeg, adds lyrics through ffmpeg's metadata options or TagLib
 * frames, and reads them back with the native library. The main test walks a table of files,
 * writing each one into the fixture's temporary folder before reading it. The native library has
 * to be initialised before a read, which the fixture sees to once ahead of its tests.
 */
#include "playback/native_library.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QProcess>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A short tone in the file's format, with extra ffmpeg arguments (tags) before the output.
bool makeTaggedTone(const QString &path, const QStringList &extra = {})
{
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
        QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=0.5:sample_rate=44100")};
    args << extra << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // A failed start or a run beyond 30 seconds makes the wait false, so the exit code counts only
    // for a process that ended.
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

void addId3Lyrics(const QString &path, const QString &unsynced, bool synced)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    // True creates the tag when the file has none, so there is one to add frames to.
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    if (!unsynced.isEmpty()) {
        auto *frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText(TagLib::String(unsynced.toStdString(), TagLib::String::UTF8));
        // The tag owns the frame from here on and deletes it; a delete here would free it twice.
        tag->addFrame(frame);
    }
    if (synced) {
        auto *frame = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList lines;
        // Times are in milliseconds: 3723004 is 62 minutes (3720000) plus 3.004 seconds, which has
        // to come back as [62:03.004].
        lines.append({1007, TagLib::String("第一行", TagLib::String::UTF8)});
        lines.append({3723004, TagLib::String("last", TagLib::String::UTF8)});
        frame->setSynchedText(lines);
        tag->addFrame(frame);
    }
    file.save(TagLib::MPEG::File::ID3v2);
}

// Drives the read on the event loop for at most ten seconds. An error is rethrown so that a test
// can expect it, and the nested optional is flattened: no result and a result without a lyric both
// give nullopt.
std::optional<QString> readLyrics(const QString &path)
{
    const auto outcome = start(NativeLibrary::readEmbeddedLyrics(path));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 10000));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return outcome->value.value_or(std::nullopt);
}

class EmbeddedLyricsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!NativeLibrary::isInitialized())
            NativeLibrary::init();
    }
    TempDir dir;
};

TEST_F(EmbeddedLyricsTest, EachTagKindGivesItsLyric)
{
    const QString lrc = QStringLiteral("[00:01.000]七里香\n[00:02.500]second line");
    struct Case
    {
        const char *name;
        QStringList ffmpegTags;
        QString unsynced; // written with TagLib as USLT (mp3 only)
        bool synced = false; // a SYLT frame (mp3 only)
        std::optional<QString> lyric;
    };
    const QString tag = QStringLiteral("LYRICS=") + lrc;
    const Case cases[] = {
        {"a.flac", {QStringLiteral("-metadata"), tag}, {}, false, lrc},
        {"a.opus",
            {QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-metadata"), tag},
            {}, false, lrc},
        {"a.m4a",
            {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-metadata"),
                QStringLiteral("lyrics=") + lrc},
            {}, false, lrc},
        {"uslt.mp3", {}, lrc, true, lrc}, // the plain text wins over the timed frame
        {"sylt.mp3", {}, {}, true,
            QStringLiteral("[00:01.007]第一行\n[62:03.004]last\n")}, // minutes do not wrap
        {"none.mp3", {}, {}, false, std::nullopt},
        {"none.flac", {}, {}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeTaggedTone(path, c.ffmpegTags)) << c.name;
        // The FLAC, Opus and M4A files have their lyric from ffmpeg already, and the "none" files
        // stay as ffmpeg wrote them.
        if (!c.unsynced.isEmpty() || c.synced)
            addId3Lyrics(path, c.unsynced, c.synced);
        EXPECT_EQ(readLyrics(path), c.lyric) << c.name;
    }
}

TEST_F(EmbeddedLyricsTest, ABrokenOrMissingFileGivesNoLyric)
{
    // Text under an audio name: nothing to read, and nothing breaks.
    const QString path = dir.write(QStringLiteral("broken.mp3"), "not audio at all");
    EXPECT_EQ(readLyrics(path), std::nullopt);
    EXPECT_THROW(readLyrics(dir.filePath(QStringLiteral("missing.flac"))), std::runtime_error);
}

} // namespace
