/*
 * Checks that a cover picture becomes a color palette, and that the call ends in an error when the
 * file is no picture or its time limit runs out. The limit is a manual timer handed over to the
 * call, so it runs out only when a test fires it. A raw pointer taken before the handover lets a
 * test look at the timer while the call still owns it.
 */
#include "playback/cover_palette.h"

#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// A cover of a vivid red and a greyish blue half.
QString writeCover(const TempDir &dir)
{
    QImage image(120, 120, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 120, 60, QColor(0xD0, 0x20, 0x20));
    painter.fillRect(0, 60, 120, 60, QColor(0x60, 0x70, 0x80));
    painter.end();
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    image.save(path);
    return path;
}
} // namespace

TEST(CoverPalette, ACoverGivesItsPaletteWithinTheLimit)
{
    TempDir dir;
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer *limit = timer.get();
    const auto outcome = start(coverPalette(writeCover(dir), std::move(timer)));
    EXPECT_TRUE(limit->isActive());
    EXPECT_EQ(limit->delayMs(), 15000);
    ASSERT_TRUE(spinUntil([&] { return outcome->done; })); // the timer goes with the call
    ASSERT_TRUE(outcome->value);
    const ColorPalette &palette = *outcome->value;
    ASSERT_TRUE(palette.swatch(PaletteTarget::vibrant));
    // Only the high four bits of red are compared, so any value from 0xD0 to 0xDF passes.
    EXPECT_EQ(qRed(palette.swatch(PaletteTarget::vibrant)->argb) >> 4, 0xD);
    ASSERT_TRUE(palette.swatch(PaletteTarget::muted));
}

TEST(CoverPalette, NoPictureAndARunOutLimitFail)
{
    TempDir dir;
    const QString broken = dir.write(QStringLiteral("broken.jpg"), "not a picture");
    EXPECT_THROW(wait(coverPalette(broken, std::make_unique<ManualTimer>())), std::runtime_error);

    // The limit runs out before the worker's answer is taken: the call fails, and the late
    // answer changes nothing.
    auto timer = std::make_unique<ManualTimer>();
    ManualTimer *limit = timer.get();
    const auto outcome = start(coverPalette(writeCover(dir), std::move(timer)));
    limit->fire();
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_THROW(std::rethrow_exception(outcome->error), std::runtime_error);
    EXPECT_FALSE(outcome->value);
    // Gives a late answer already queued the chance to arrive while outcome is still alive.
    QCoreApplication::processEvents();
}
