/*
 * Checks a cache manager against real files in a temporary folder: tests plant sparse files of
 * chosen size and age, run the manager's coroutines to their end with wait, then look at what is
 * left on disk and at the sizes measured. The download limit and the song folder come from the
 * AppSettings singleton, so a test sets them before it plants files or calls the manager. The
 * clock and the timer are driven by hand, which makes file ages exact and lets the 900 s delay
 * pass without waiting.
 */
#include "store/cache/custom_cache_manager.h"

#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 MiB = 1024 * 1024;

class CustomCacheManagerTest : public ::testing::Test
{
protected:
    CustomCacheManagerTest()
    {
        // The manager takes ownership of the timer, so its raw pointer is saved before the move.
        // It stays usable only as long as manager lives.
        auto owned = std::make_unique<ManualTimer>();
        timer = owned.get();
        manager = std::make_unique<CustomCacheManager>(
            CustomCacheManager::Locations{
                dir.filePath(QStringLiteral("cache")), dir.filePath(QStringLiteral("support"))},
            &clock, std::move(owned));
        // Status-change times cannot be set by a test; the modification time stands in.
        manager->setChangeTimeOf([](const QFileInfo &info) { return info.lastModified(); });
    }

    // A sparse file of `size` bytes whose time is `age` minutes before the clock.
    QString file(const QString &path, qint64 size, int ageMinutes = 0)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.resize(size);
        // Set last and while the file is still open: setFileTime needs an open file, and resizing
        // afterwards would stamp it with the real time. An age of 60 gives clock.now() minus 3600
        // s.
        f.setFileTime(clock.now().addSecs(-60LL * ageMinutes), QFileDevice::FileModificationTime);
        return path;
    }
    QString songs(const QString &name) const
    {
        return QDir(manager->songCacheDirectory()).filePath(name);
    }

    SettingsParts settings;
    TempDir dir;
    ManualClock clock;
    ManualTimer *timer = nullptr;
    std::unique_ptr<CustomCacheManager> manager;
};

TEST_F(CustomCacheManagerTest, InitCreatesTheFoldersAndStartsTheCheck)
{
    LogCapture log;
    wait(manager->init());
    for (const QString &folder : {manager->musicSaveDirectory(), manager->backgroundDirectory(),
             manager->cachesDirectory(), manager->songCacheDirectory()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(manager->musicSaveDirectory(), dir.filePath(QStringLiteral("support/songs")));
    EXPECT_EQ(manager->backgroundDirectory(), dir.filePath(QStringLiteral("support/tn_caches/bg")));
    EXPECT_EQ(
        manager->coverCacheDirectory(), dir.filePath(QStringLiteral("cache/tn_caches/assets")));
    // init leaves its size check behind as a task. It is moved out to be awaited, and the line
    // with the three sizes is looked for only after that.
    ASSERT_NE(manager->pendingTrim(), nullptr);
    wait(std::move(*manager->pendingTrim()));
    EXPECT_TRUE(log.contains(u"音乐文件保存路径: "_qs + manager->musicSaveDirectory()));
    EXPECT_TRUE(log.contains(u"缓存文件保存路径: "_qs + manager->cachesDirectory()));
    EXPECT_TRUE(
        log.contains(QStringLiteral("歌曲占用空间: 0 B，元数据占用空间: 0 B，系统占用空间: 0 B")));
}

TEST_F(CustomCacheManagerTest, OverTheLimitTheOldestGoUntilAThirdIsFreedThenMeasuredAgainAfter900s)
{
    AppSettings::instance().transform.downloadLimit = 2;
    // Six songs of 512 MiB: 3 GiB. Ages 60, 50, ... 10 minutes, in a scrambled order of names.
    const QStringList names{"c.mp3", "a.flac", "f.mp3", "b.mp3", "e.ogg", "d.mp3"};
    // Paired with names by index: a.flac is 60 minutes old and b.mp3 50, at positions 1 and 3, so
    // creation order cannot pass for age order.
    const int ages[] = {40, 60, 10, 50, 20, 30};
    QStringList paths;
    for (int i = 0; i < names.size(); ++i)
        paths << file(songs(names[i]), 512 * MiB, ages[i]);
    LogCapture log;
    wait(manager->trimAudioCache());

    EXPECT_EQ(manager->sizes().songs, 3 * 1024 * MiB);
    // 1 GiB (a third) is freed by the two oldest, a.flac and b.mp3.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(QFile::exists(paths[i]), ages[i] < 50) << names[i].toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("音频缓存大小超过限制 2 G，开始删除最早的文件")));
    // 1 GiB is 1,073,741,824 bytes, and the text uses decimal units, hence 1.07 GB.
    EXPECT_TRUE(log.contains(QStringLiteral("删除了 1.07 GB 的音频缓存")));

    // The re-measure waits 900 s and only measures.
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->delayMs(), 900 * 1000);
    EXPECT_EQ(manager->sizes().songs, 3 * 1024 * MiB) << "not measured before the timer";
    timer->fire();
    // There is no task to wait on after fire, so the event loop is turned until the new size
    // shows, at most 50 times to keep a failure from hanging.
    for (int i = 0; i < 50 && manager->sizes().songs != 2 * 1024 * MiB; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(manager->sizes().songs, 2 * 1024 * MiB);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(CustomCacheManagerTest, UnderTheLimitNothingGoesAndNoTimerStarts)
{
    AppSettings::instance().transform.downloadLimit = 2;
    const QString song = file(songs(QStringLiteral("a.mp3")), 1024 * MiB);
    wait(manager->trimAudioCache());
    EXPECT_TRUE(QFile::exists(song));
    EXPECT_FALSE(timer->isActive());
}

TEST_F(CustomCacheManagerTest, LimitZeroDeletesAtLeastAThirdAndANewTrimCancelsThePendingTimer)
{
    AppSettings::instance().transform.downloadLimit = 0;
    // Ages run 10, 9, 8 minutes. The total is 30 MiB and a third of it is 10 MiB, so removing
    // 0.mp3 alone is enough, and a limit of zero does not empty the cache.
    for (int i = 0; i < 3; ++i)
        file(songs(QString::number(i) + u".mp3"_qs), 10 * MiB, 10 - i);
    wait(manager->trimAudioCache());
    EXPECT_FALSE(QFile::exists(songs(QStringLiteral("0.mp3"))));
    EXPECT_TRUE(QFile::exists(songs(QStringLiteral("1.mp3"))));
    EXPECT_EQ(timer->starts(), 1);

    // Empty cache: nothing to trim, and the earlier timer was cancelled first.
    wait(manager->deleteFiles({QStringLiteral("songs")}));
    wait(manager->trimAudioCache());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->starts(), 1);
}

TEST_F(CustomCacheManagerTest, SizesByKind)
{
    wait(manager->init());
    // The check started by init has to finish first; otherwise it could run while the files below
    // are being planted and overlap computeSizes.
    wait(std::move(*manager->pendingTrim()));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString support = dir.filePath(QStringLiteral("support"));
    file(songs(QStringLiteral("s1.mp3")), 3000);
    file(songs(QStringLiteral("sub/s2.mp3.part")), 2000);
    file(cache + u"/tn_caches/assets/c1.jpg"_qs, 500);
    file(cache + u"/tn_caches/other/x.bin"_qs, 40); // rest of the caches: system
    file(cache + u"/unrelated/big.bin"_qs, 7000); // beside "tn_caches": not counted
    file(support + u"/tonvale.db"_qs, 100); // system
    file(support + u"/tn_caches/bg/origin_bg_1.jpg"_qs, 60); // system
    file(support + u"/songs/saved.flac"_qs, 9000); // saved songs: not counted
    // The name begins like the save folder's, so a plain prefix comparison would wrongly leave
    // these 5 bytes out.
    file(support + u"/songs2/x.bin"_qs, 5); // not the save folder: system
    // A link inside the song cache to a big file outside is neither followed nor counted.
    const QString outside = file(dir.filePath(QStringLiteral("elsewhere/huge.bin")), 100000);
    QFile::link(outside, songs(QStringLiteral("link.mp3")));

    wait(manager->computeSizes());
    // Songs are 3000 + 2000, the .part file in the subfolder included. Metadata is the 500 of
    // assets. System is 40 + 100 + 60 + 5 = 205.
    EXPECT_EQ(manager->sizes(), (CacheSizes{5000, 500, 205}));
    EXPECT_EQ(manager->sizes().songsText(), QStringLiteral("5.00 KB"));
    EXPECT_EQ(CacheSizes{}.metadataText(), QStringLiteral("0 B"));
}

TEST_F(CustomCacheManagerTest, SongCacheOutsideTheMeasuredFoldersIsNotMeasuredNorTrimmed)
{
    AppSettings::instance().transform.downloadLimit = 0;
    // This folder lies beside the cache and support folders, not inside either. With a limit of
    // zero a measured song would be trimmed, so the file survives because it is not measured.
    AppSettings::instance().transform.songCachePath = dir.filePath(QStringLiteral("music"));
    const QString song = file(songs(QStringLiteral("a.mp3")), 1000);
    wait(manager->trimAudioCache());
    EXPECT_EQ(manager->sizes().songs, 0);
    EXPECT_TRUE(QFile::exists(song));
    EXPECT_FALSE(timer->isActive());
}

// The chosen folder lies inside the measured cache folder this time, so its location does not
// protect it. What does is the tn_caches/songs level the manager adds: clean-ups work below that
// and not in the chosen folder itself.
TEST_F(CustomCacheManagerTest, TheUsersFilesInAChosenSongFolderSurviveEveryCleanUp)
{
    const QString chosen = dir.filePath(QStringLiteral("cache/my music"));
    AppSettings::instance().transform.songCachePath = chosen;
    AppSettings::instance().transform.downloadLimit = 0;
    EXPECT_EQ(manager->songCacheDirectory(), chosen + u"/tn_caches/songs"_qs);
    // At 500 minutes these are older than the cache's own files at 100 to 93, so they would go
    // first if age alone decided.
    const QString mine = file(chosen + u"/holiday.mp3"_qs, 100, 500);
    const QString mineDeep = file(chosen + u"/album/1.flac"_qs, 100, 500);
    // A link from the cache to the user's file: deleting removes at most the link.
    QDir().mkpath(manager->songCacheDirectory());
    QFile::link(mine, songs(QStringLiteral("z.mp3")));
    for (int i = 0; i < 8; ++i)
        file(songs(QString::number(i) + u".mp3"_qs), 10, 100 - i);

    // Ordered from mild to thorough so that the first three have files to work on: the clean-up
    // leaves five songs, the trim removes at least a third of those, and deleteFiles takes the
    // rest.
    wait(manager->cleanSongCacheDirectory());
    wait(manager->trimAudioCache());
    wait(manager->deleteFiles({QStringLiteral("songs"), QStringLiteral("assets")}));
    wait(manager->deleteTempSongFiles());

    for (const QString &path : {mine, mineDeep})
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(
        QDir(manager->songCacheDirectory()).entryList(QDir::Files | QDir::NoSymLinks).size(), 0)
        << "the cache's own files went";
    EXPECT_TRUE(QFileInfo(songs(QStringLiteral("z.mp3"))).isSymLink()) << "links are left alone";
}

TEST_F(CustomCacheManagerTest, DeleteFilesKeepsTheCurrentSongAndClearsTheCoverIndex)
{
    const QString current = file(songs(QStringLiteral("cur.mp3")), 10);
    const QString other = file(songs(QStringLiteral("sub/old.mp3")), 10);
    // Written straight to disk without going through coverCache(), so clearing must empty the
    // folder as well as the index.
    const QString cover = file(manager->coverCacheDirectory() + u"/stray.jpg"_qs, 10);
    wait(manager->deleteFiles({QStringLiteral("songs")}, current));
    EXPECT_TRUE(QFile::exists(current));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(cover)) << "only the parts asked for";
    wait(manager->deleteFiles({QStringLiteral("assets"), QStringLiteral("../../support")}));
    EXPECT_FALSE(QFile::exists(cover));
    EXPECT_EQ(manager->coverCache().count(), 0);
}

TEST_F(CustomCacheManagerTest, CleanUpKeepsTheFiveSongsChangedLast)
{
    struct Case
    {
        int songs;
        int expectedFiles;
    };
    // With five songs there are 6 files and all stay. With six there are 7; song 0 is one too many
    // and takes its .temp copy along, which leaves 5.
    for (const Case c : {Case{5, 6}, Case{6, 6}}) {
        wait(manager->deleteFiles({QStringLiteral("songs")}));
        // Song 0 is the oldest; it also has a ".temp" copy, which counts with it.
        for (int i = 0; i < c.songs; ++i)
            file(songs(u"id"_qs + QString::number(i) + u".mp3"_qs), 10, 100 - i);
        file(songs(QStringLiteral("id0.mp3.temp")), 10, 100);
        wait(manager->cleanSongCacheDirectory());
        const QStringList left = QDir(manager->songCacheDirectory()).entryList(QDir::Files);
        // expectedFiles is 6 in both cases; the six-song case subtracts one here to reach 5.
        EXPECT_EQ(left.size(), c.expectedFiles - (c.songs == 6 ? 1 : 0)) << c.songs;
        EXPECT_EQ(left.contains(QStringLiteral("id0.mp3")), c.songs == 5) << c.songs;
        EXPECT_EQ(left.contains(QStringLiteral("id0.mp3.temp")), c.songs == 5) << c.songs;
    }
}

TEST_F(CustomCacheManagerTest, LeftOverTempCopiesGoOnlyAtTheTopLevel)
{
    const QString temp = file(songs(QStringLiteral("a.mp3.temp")), 1);
    const QString nested = file(songs(QStringLiteral("sub/b.mp3.temp")), 1);
    const QString song = file(songs(QStringLiteral("a.mp3")), 1);
    wait(manager->deleteTempSongFiles());
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(QFile::exists(nested));
    EXPECT_TRUE(QFile::exists(song));
}

TEST_F(CustomCacheManagerTest, CustomBackgroundIsCopiedIntoTheBackgroundFolderOnce)
{
    const QString picked = dir.write(QStringLiteral("Pictures/sunset.png"), "pixels");
    auto &theme = AppSettings::instance().theme;
    theme.customBackground = picked;
    theme.customBackgroundBlur = 12.7;
    QStringList blurred;
    // Replaces the blurring with a maker that just notes the target name. co_return makes the
    // lambda a coroutine that ends without suspending.
    manager->setBlurredCopyMaker([&](QString path, double blur) -> QCoro::Task<void> {
        blurred << blurredBackgroundName(path, blur);
        co_return;
    });
    wait(manager->init());
    const QString expected = manager->backgroundDirectory() + u"/origin_bg_"_qs
        + QString::number(clock.nowMs()) + u".jpg"_qs;
    EXPECT_EQ(theme.customBackground, expected);
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_TRUE(QFile::exists(picked)) << "the user's picture stays where it was";
    // The blur of 12.7 appears as 12: the fraction is dropped, not rounded.
    EXPECT_EQ(blurred,
        QStringList{manager->backgroundDirectory() + u"/origin_bg_"_qs
            + QString::number(clock.nowMs()) + u"_12.jpg"_qs});

    // A second copy would now get a name 5000 ms later, so an unchanged path shows that a
    // background already in the folder is left alone.
    clock.advanceMs(5000);
    wait(manager->renameCustomBackground());
    EXPECT_EQ(theme.customBackground, expected) << "already moved";
}

} // namespace

TEST_F(CustomCacheManagerTest, OnlyCacheNamedFilesAreTrimmedOrCleanedAndAKeptSongKeepsItsParts)
{
    AppSettings::instance().transform.downloadLimit = 0;
    // Oldest first: a file whose name the cache never makes would be the first to go.
    const QString stranger = file(songs(QStringLiteral("README")), 10 * MiB, 60);
    for (int i = 0; i < 3; ++i)
        file(songs(u"s_1_"_qs + QString::number(i) + u".mp3"_qs), 10 * MiB, 10 - i);
    wait(manager->trimAudioCache());
    EXPECT_TRUE(QFile::exists(stranger));
    EXPECT_FALSE(QFile::exists(songs(QStringLiteral("s_1_0.mp3"))));

    const QString playing = file(songs(QStringLiteral("s_1_9.flac")), 10);
    const QString part = file(songs(QStringLiteral("s_1_9.flac.part")), 10);
    const QString mime = file(songs(QStringLiteral("s_1_9.flac.mime")), 10);
    const QString transcoded = file(songs(QStringLiteral("s_1_9.mp3")), 10);
    // Shares the beginning s_1_9 with the playing song but is another one, so names have to be
    // compared up to the dot.
    const QString other = file(songs(QStringLiteral("s_1_90.flac.part")), 10);
    // Keeping s_1_9.flac also keeps the files with the same name before the first dot. README
    // stays because it is not a name the cache makes.
    wait(manager->deleteFiles({QStringLiteral("songs")}, playing));
    for (const QString &path : {playing, part, mime, transcoded, stranger})
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(songs(QStringLiteral("s_1_1.mp3"))));
}
