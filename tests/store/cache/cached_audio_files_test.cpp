// Moving the song cache to another folder, on one file system and across two (/dev/shm and the
// disk), with real files.
#include "store/cache/cached_audio_files.h"

#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first, as opening a file for writing does not. The content is
// flushed when the file object goes out of scope.
QString write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system files are listed too, so a leftover with a dot name would show up. Sorting by
// name lets the result be compared with a fixed list.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// An empty song means the name is no cache name. One short suffix is cut, and .part, .mime and
// .temp are cut together with the suffix before them: "subsonic_1_abc.mp3.part" gives
// "subsonic_1_abc", while "x.mp3.bak" loses only ".bak".
TEST(CachedAudioFiles, CacheNamesAndTheirSong)
{
    const struct
    {
        const char *name;
        const char *song;
    } cases[] = {
        {"subsonic_1_abc.flac", "subsonic_1_abc"},
        {"subsonic_1_abc.mp3.part", "subsonic_1_abc"},
        {"subsonic_1_abc.mp3.mime", "subsonic_1_abc"},
        {"subsonic_1_abc.mp3.temp", "subsonic_1_abc"},
        {"a.b.flac", "a.b"},
        {"no_suffix", ""},
        {".flac", ""},
        {"x.toolongsuffix", ""},
        {"x.mp3.bak", "x.mp3"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(cachedAudioSongName(name), QString::fromLatin1(c.song)) << c.name;
        EXPECT_EQ(isCachedAudioFileName(name), *c.song != 0) << c.name;
    }
}

TEST(CachedAudioFiles, AMoveAcrossFileSystemsCopiesThenDeletesAndLosesNothing)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/tonvale-move-XXXXXX"));
    QTemporaryDir disk;
    ASSERT_TRUE(memory.isValid() && disk.isValid());
    // On a single file system a plain rename could do the work, and the copying this test is about
    // would not be exercised.
    if (QStorageInfo(memory.path()).device() == QStorageInfo(disk.path()).device())
        GTEST_SKIP() << "/dev/shm and the temporary folder are one file system here";

    // Each direction reads below old and writes below new, so the second pass does not meet files
    // from the first.
    for (const auto &[from, to] :
        {std::pair{memory.path(), disk.path()}, std::pair{disk.path(), memory.path()}}) {
        const QString source = from + QStringLiteral("/old/tn_caches/songs");
        const QString target = to + QStringLiteral("/new/tn_caches/songs");
        // The odd 17 bytes make the size no multiple of a usual block, so a copy that loses its
        // last short piece is noticed.
        const QByteArray big(3 * 1024 * 1024 + 17, 'x');
        write(source + QStringLiteral("/s_1_a.flac"), big);
        write(source + QStringLiteral("/s_1_a.flac.part"), "part");
        write(source + QStringLiteral("/s_1_b.mp3.mime"), "audio/mpeg");
        write(source + QStringLiteral("/notes"), "not ours");
        write(source + QStringLiteral("/sub/s_1_c.mp3"), "deeper");
        // A name already taken in the target: neither file is lost.
        write(source + QStringLiteral("/s_1_d.mp3"), "old copy");
        write(target + QStringLiteral("/s_1_d.mp3"), "new copy");

        // Moved are the .flac, .part and .mime files; left is s_1_d.mp3, whose name is taken. The
        // notes file and the one in the subfolder count as neither.
        const CachedAudioMove moved = wait(moveCachedAudioFiles(source, target));
        EXPECT_EQ(moved.moved, 3);
        EXPECT_EQ(moved.left, 1);
        EXPECT_EQ(read(target + QStringLiteral("/s_1_a.flac")), big);
        // The full listing also shows that the copy left no temporary file behind in the target.
        EXPECT_EQ(namesIn(target),
            (QStringList{"s_1_a.flac", "s_1_a.flac.part", "s_1_b.mp3.mime", "s_1_d.mp3"}));
        EXPECT_EQ(read(target + QStringLiteral("/s_1_d.mp3")), "new copy");
        EXPECT_EQ(namesIn(source), (QStringList{"notes", "s_1_d.mp3"}))
            << "only what was copied whole went; the rest stays";
        EXPECT_EQ(read(source + QStringLiteral("/s_1_d.mp3")), "old copy");
        EXPECT_TRUE(QFile::exists(source + QStringLiteral("/sub/s_1_c.mp3")));
    }
}

// The target's parent folders do not exist yet, so the move has to create them.
TEST(CachedAudioFiles, AMoveOnOneFileSystemAndTheCasesThatDoNothing)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a/songs"));
    const QString target = dir.filePath(QStringLiteral("b/deep/songs"));
    write(source + QStringLiteral("/s_1_a.flac"), "song");
    EXPECT_EQ(wait(moveCachedAudioFiles(source, target)).moved, 1);
    EXPECT_EQ(namesIn(target), QStringList{"s_1_a.flac"});
    EXPECT_TRUE(namesIn(source).isEmpty());

    // A missing source, and a folder moved onto itself: nothing happens.
    EXPECT_EQ(wait(moveCachedAudioFiles(dir.filePath(QStringLiteral("none")), target)).moved, 0);
    // The trailing slash spells the same folder differently; the file in it must survive being
    // both source and target.
    EXPECT_EQ(wait(moveCachedAudioFiles(target, target + QStringLiteral("/"))).moved, 0);
    EXPECT_EQ(namesIn(target), QStringList{"s_1_a.flac"});
}
