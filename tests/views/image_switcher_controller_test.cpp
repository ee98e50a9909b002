#include "views/covers/image_switcher_controller.h"

#include "core/async/detached.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class ImageSwitcherTest : public ::testing::Test
{
protected:
    std::unique_ptr<ImageSwitcherController> make(
        QString asset = QStringLiteral(":/Tonvale/Shell/assets/images/background.png"))
    {
        ImageSwitcherController::Environment env;
        env.processor = std::make_unique<ImageProcessor>(dir.filePath(QStringLiteral("cache")));
        env.timers = timeline.factory();
        env.defaultAsset = std::move(asset);
        env.processCover
            = [this](const ImageProcessor &processor, QString path) -> QCoro::Task<ProcessedImage> {
            ++started;
            try {
                ProcessedImage image = co_await processor.processImage(path);
                ++finished;
                co_return image;
            } catch (...) {
                ++finished;
                throw;
            }
        };
        auto switcher = std::make_unique<ImageSwitcherController>(std::move(env));
        if (QCoro::Task<void> *load = switcher->pendingDefaultLoad()) {
            EXPECT_TRUE(spinUntil([load] { return load->isReady(); }));
        }
        return switcher;
    }
    // A cover of its own colour (each gives another picture, so another key).
    QString cover(int n)
    {
        QImage image(120, 120, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((n * 47) % 360, 200, 200));
        const QString path = dir.filePath(QStringLiteral("cover%1.png").arg(n));
        image.save(path);
        return path;
    }
    QString keyOf(const QString &path) const
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return ImageProcessor::keyOf(file.readAll(),
            {ImageProcessor::kDefaultWidth, ImageProcessor::kDefaultBlurRadius, 100});
    }
    // Moves the clock and waits for the covers taken on the way to be worked out.
    void moveTo(qint64 ms)
    {
        timeline.advanceToMs(ms);
        // A timer's waiter resumes in a later turn, then starts its work.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_TRUE(spinUntil([this] { return finished == started; }));
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    TempDir dir;
    ManualClock timeline;
    int started = 0;
    int finished = 0;
};

} // namespace

TEST_F(ImageSwitcherTest, TheDefaultBackgroundIsTheAssetReducedAndBlurredKeyedByItsBytes)
{
    const auto switcher = make();
    QFile asset(QStringLiteral(":/Tonvale/Shell/assets/images/background.png"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(asset.readAll(), QCryptographicHash::Md5).toHex());
    EXPECT_EQ(switcher->defaultEntry().key, md5);
    const QImage picture(switcher->defaultBackground().toLocalFile());
    EXPECT_EQ(picture.width(), 100);
    // Nothing in slot A yet: its image is the default one.
    EXPECT_EQ(switcher->firstSlotImage(), switcher->defaultBackground());

    // Without the asset the default stays empty and the first cover of none leaves slot A so.
    const auto bare = make(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(bare->defaultEntry().isEmpty());
    wait(bare->setCover(std::nullopt));
    EXPECT_TRUE(bare->entryA().isEmpty());
}

TEST_F(ImageSwitcherTest, FiveSkipsWithinTwoSecondsFadeOnceToTheLastCover)
{
    const auto switcher = make();
    wait(switcher->setCover(cover(0)));
    EXPECT_EQ(switcher->entryA().key, keyOf(cover(0))) << "the first cover shows at once";
    QSignalSpy changes(switcher.get(), &ImageSwitcherController::changed);

    // Skips at 0, 0.4, ..., 1.6 s; each cover is taken 1.5 s after its skip.
    for (int i = 1; i <= 5; ++i) {
        moveTo((i - 1) * 400);
        runDetached(nullptr, switcher->setCover(cover(i)));
    }
    for (int i = 1; i <= 5; ++i)
        moveTo(1500 + (i - 1) * 400);
    EXPECT_EQ(started, 6);
    EXPECT_EQ(switcher->pending().key, keyOf(cover(5)));
    // 2 s after the last cover taken, 1.6 + 1.5 + 2 s in, the one fade.
    moveTo(3100 + 1999);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(switcher->showingA());
    moveTo(3100 + 2000);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(switcher->showingA());
    EXPECT_EQ(switcher->entryB().key, keyOf(cover(5)));
    EXPECT_EQ(switcher->entryA().key, keyOf(cover(0)));
}

TEST_F(ImageSwitcherTest, TheSamePictureDoesNotFadeAndNoneFadesToTheDefault)
{
    const auto switcher = make();
    wait(switcher->setCover(cover(1)));
    QSignalSpy changes(switcher.get(), &ImageSwitcherController::changed);

    // The same picture under another file name: the same key.
    QFile::copy(cover(1), dir.filePath(QStringLiteral("copy.png")));
    runDetached(nullptr, switcher->setCover(dir.filePath(QStringLiteral("copy.png"))));
    moveTo(1500);
    moveTo(10000);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(timeline.activeCount(), 0);

    // No cover: the default background, in slot B, then back to slot A for the next cover.
    runDetached(nullptr, switcher->setCover(std::nullopt));
    moveTo(11500);
    moveTo(13500);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(switcher->showingA());
    EXPECT_FALSE(switcher->defaultEntry().isEmpty()) << "the default is copied into its slot";
    EXPECT_EQ(switcher->entryB(), switcher->defaultEntry());
    runDetached(nullptr, switcher->setCover(cover(2)));
    moveTo(15000);
    moveTo(17000);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(switcher->showingA());
    EXPECT_EQ(switcher->entryA().key, keyOf(cover(2)));
}

TEST_F(ImageSwitcherTest, ABrokenCoverIsLoggedAndChangesNothing)
{
    LogCapture log;
    const auto switcher = make();
    wait(switcher->setCover(cover(1)));
    const ImageEntry shown = switcher->entryA();
    QSignalSpy changes(switcher.get(), &ImageSwitcherController::changed);
    const QString broken = dir.write(QStringLiteral("broken.jpg"), "no picture");
    runDetached(nullptr, switcher->setCover(broken));
    moveTo(1500);
    moveTo(5000);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(switcher->entryA(), shown);
    EXPECT_TRUE(log.contains(QStringLiteral("封面图片解析失败: ")));

    // A first cover that is broken leaves slot A empty.
    const auto fresh = make();
    wait(fresh->setCover(broken));
    EXPECT_TRUE(fresh->entryA().isEmpty());
}

TEST_F(ImageSwitcherTest, ACoverStillWaitingWhenTheSwitcherGoesIsDropped)
{
    auto switcher = make();
    wait(switcher->setCover(cover(1)));
    runDetached(nullptr, switcher->setCover(cover(2)));
    switcher.reset();
    moveTo(1500);
    moveTo(5000);
    EXPECT_EQ(started, 1);
}
