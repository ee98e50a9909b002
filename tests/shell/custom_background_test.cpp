/*
 * Drives the custom background page through import, blur, save, reset and closing, and checks the
 * files on disk, the stored theme settings and the messages shown. Importing makes a temp_ copy
 * named after the clock, blurring adds a copy with the level in its name, and saving leaves
 * origin_bg_ files and updates the theme. The fixture gives each test its own folder and a clock
 * that moves by hand, so file names can be predicted. The theme is reached through the AppSettings
 * singleton, which the page and the tests both read and write. The last tests check the choice of
 * background source and the blur itself without a page.
 */
#include "core/image/color_palette.h"
#include "core/image/image_processor.h"
#include "shell/background/custom_background.h"

#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    // Sorting by name fixes the order the tests compare against. It is text order:
    // origin_bg_1.jpg, then origin_bg_1_12.jpg, then origin_bg_1_7.jpg.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
    return names;
}

// A picture with hard edges (a blur shows) in a dark muted blue-grey with a vivid stripe.
QString writePicture(const TempDir &dir, const QString &name, QSize size = QSize(800, 600))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x44, 0x52));
    QPainter painter(&image);
    // The stripe fills the left quarter, 200 of 800 pixels at the default size, so the picture has
    // one sharp vertical edge and two clearly different colours.
    painter.fillRect(0, 0, size.width() / 4, size.height(), QColor(0xE0, 0x30, 0x30));
    // Painting has to end before the image is saved.
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// GoogleTest builds a new fixture for each test, so files do not carry over. Pages are local to
// the test bodies and are destroyed before these members, which matters because a page holds a
// pointer to the clock and works in the folder even while closing.
class CustomBackgroundTest : public ::testing::Test
{
protected:
    QString folder() const { return dir.filePath(QStringLiteral("tn_caches/bg")); }
    std::unique_ptr<CustomBackgroundController> makeController()
    {
        return std::make_unique<CustomBackgroundController>(folder(), &clock);
    }
    // The time that a file made now would carry in its name. Read it before advancing the clock if
    // the name is needed later.
    QString stamp() const { return QString::number(clock.nowMs()); }

    TempDir dir;
    SettingsParts settings;
    ManualClock clock;
};
} // namespace

TEST_F(CustomBackgroundTest, ImportBlurAndSaveGiveTheFileNamesAndThePaletteColour)
{
    const QString picked = writePicture(dir, QStringLiteral("picked.png"));
    auto page = makeController();
    QSignalSpy toasts(page.get(), &CustomBackgroundController::toast);

    // Kept because the clock moves on before the save, while the temp_ names go on using the time
    // of the import.
    const QString importStamp = stamp();
    ASSERT_TRUE(page->importPicture(QUrl::fromLocalFile(picked)));
    const QString temp = QDir(folder()).filePath(u"temp_"_qs + importStamp + u".jpg"_qs);
    EXPECT_EQ(page->sourcePath(), temp);
    EXPECT_EQ(page->shownPath(), temp);
    EXPECT_EQ(page->blur(), 0.0);
    // The copy is named .jpg but still holds the PNG bytes, so readers must go by content and not
    // by the suffix.
    EXPECT_EQ(contentOf(temp), contentOf(picked)); // the picked bytes as they are

    // The level is cut, not rounded, for the file name: 7.6 gives _7.
    page->setBlur(7.6);
    // Runs the blur directly instead of waiting for the slider's delay.
    wait(page->applyBlurAsync());
    const QString preview = QDir(folder()).filePath(u"temp_"_qs + importStamp + u"_7.jpg"_qs);
    EXPECT_EQ(page->shownPath(), preview);
    QImageReader reader(preview);
    EXPECT_EQ(reader.format(), "jpeg");
    // 800x600 is scaled by 500 / 800 = 0.625, which gives 500x375.
    EXPECT_EQ(reader.size(), QSize(500, 375)); // scaled to 500 on its longer side

    // Moves the clock so that the saved names must differ from the temporary ones.
    clock.advanceMs(1234);
    const QString saveStamp = stamp();
    wait(page->saveAsync());
    const QString origin = u"origin_bg_"_qs + saveStamp;
    // The full list is compared, so this also proves that both temp_ files are gone after the
    // save.
    EXPECT_EQ(filesIn(folder()), (QStringList{origin + u".jpg"_qs, origin + u"_7.jpg"_qs}));
    const ThemeSettings &theme = AppSettings::instance().theme;
    EXPECT_EQ(theme.customBackground, QDir(folder()).filePath(origin + u".jpg"_qs));
    // The setting keeps the full 7.6; only the file name uses the whole number.
    EXPECT_EQ(theme.customBackgroundBlur, 7.6);
    const QString blurred = QDir(folder()).filePath(origin + u"_7.jpg"_qs);
    EXPECT_EQ(page->shownPath(), blurred);
    // The seed is the first swatch of the picture shown: the blurred copy.
    const std::optional<ColorPalette> palette = ColorPalette::fromFile(blurred);
    // Guards the two dereferences on the next line.
    ASSERT_TRUE(palette && palette->firstSwatchColour());
    // Widened to 64 bits because a colour with alpha FF does not fit a signed 32-bit value.
    EXPECT_EQ(theme.primaryColor, qint64(*palette->firstSwatchColour()));
    EXPECT_EQ(backgroundImageSource(theme), QUrl::fromLocalFile(blurred).toString());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("Save Success"));
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("success"));

    // Deleting the files outside the app gives the default picture.
    QFile::remove(blurred);
    // The settings still name the picture, so the lookup has to check that the file exists each
    // time.
    EXPECT_EQ(backgroundImageSource(AppSettings::instance().theme),
        QString::fromLatin1(kDefaultBackgroundSource));
}

TEST_F(CustomBackgroundTest, SavingRightAfterMovingTheSliderStillWritesTheBlurredCopy)
{
    auto page = makeController();
    ASSERT_TRUE(
        page->importPicture(QUrl::fromLocalFile(writePicture(dir, QStringLiteral("p.png")))));
    page->setBlur(3.2); // the debounced preview has not run yet
    // No preview exists at this point, so the save has to make the blurred copy itself.
    wait(page->saveAsync());
    // The clock has not moved, so the stamp read after the save is still the one the save used.
    const QString stem = u"origin_bg_"_qs + stamp();
    EXPECT_EQ(filesIn(folder()), (QStringList{stem + u".jpg"_qs, stem + u"_3.jpg"_qs}));
    EXPECT_EQ(backgroundImageSource(AppSettings::instance().theme),
        QUrl::fromLocalFile(QDir(folder()).filePath(stem + u"_3.jpg"_qs)).toString());
}

TEST_F(CustomBackgroundTest, NothingPickedOrUnreadableFailsTheImport)
{
    auto page = makeController();
    QSignalSpy toasts(page.get(), &CustomBackgroundController::toast);
    // An empty URL stands for a file dialog closed without a choice. It reports a failure just
    // like a missing file does, hence two messages below.
    EXPECT_FALSE(page->importPicture(QUrl()));
    EXPECT_FALSE(
        page->importPicture(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png")))));
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("Import Failed"));
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("error"));
    EXPECT_TRUE(page->sourcePath().isEmpty());
}

TEST_F(CustomBackgroundTest, AFailingBlurKeepsThePictureShown)
{
    auto page = makeController();
    // Import copies bytes without decoding them, so a file that is no picture gets this far and
    // fails only when it is blurred.
    ASSERT_TRUE(page->importPicture(
        QUrl::fromLocalFile(dir.write(QStringLiteral("x.jpg"), "not a picture"))));
    const QString shown = page->shownPath();
    page->setBlur(5);
    // The page handles the failure itself: nothing is thrown here, whereas the function called
    // directly below does throw.
    wait(page->applyBlurAsync());
    EXPECT_EQ(page->shownPath(), shown);
    EXPECT_THROW(wait(blurredBackgroundVariant(shown, 5)), std::runtime_error);
}

TEST_F(CustomBackgroundTest, APictureWithoutSwatchesClearsThePrimaryColour)
{
    // An old colour is stored first, so that an empty value after the save shows it was cleared
    // and not just never set.
    AppSettings::instance().theme.primaryColor = 0xFF112233;
    QImage white(300, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString path = dir.filePath(QStringLiteral("white.png"));
    white.save(path);
    auto page = makeController();
    ASSERT_TRUE(page->importPicture(QUrl::fromLocalFile(path)));
    wait(page->saveAsync());
    EXPECT_EQ(AppSettings::instance().theme.primaryColor, std::nullopt);
    EXPECT_EQ(AppSettings::instance().theme.customBackgroundBlur, 0.0);
}

TEST_F(CustomBackgroundTest, APaletteThatTakesTooLongStillSavesWithoutAColour)
{
    // The picture has a swatch: only the time limit keeps its colour out.
    const QString picked = writePicture(dir, QStringLiteral("picked.png"));
    AppSettings::instance().theme.primaryColor = 0xFF112233;
    // A second clock drives only the time limits, separate from the one that supplies the file
    // names.
    ManualClock limits;
    auto page = std::make_unique<CustomBackgroundController>(
        folder(), &clock, nullptr, std::make_unique<ManualTimer>(), limits.factory());
    QSignalSpy toasts(page.get(), &CustomBackgroundController::toast);
    ASSERT_TRUE(page->importPicture(QUrl::fromLocalFile(picked)));

    // A QCoro task starts running when it is called and returns at its first suspension, so the
    // limit timer already exists on the next line.
    QCoro::Task<void> saving = page->saveAsync();
    ASSERT_EQ(limits.started.size(), 1u);
    EXPECT_EQ(limits.started[0]->delayMs(), 15000);
    // Fired before control returns to the event loop, so the worker's answer cannot have been
    // delivered yet.
    limits.fireAll(); // before the worker thread could answer
    // The task can only be moved, and waiting on it lets the save finish along its time-limit
    // path.
    wait(std::move(saving));

    const ThemeSettings &theme = AppSettings::instance().theme;
    EXPECT_EQ(theme.customBackground, page->sourcePath());
    EXPECT_TRUE(theme.customBackground->contains(u"origin_bg_"_qs));
    EXPECT_EQ(theme.primaryColor, std::nullopt);
    EXPECT_FALSE(page->busy());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("Save Success"));
}

TEST_F(CustomBackgroundTest, ClosingThePageKeepsEveryFileOfTheCurrentBackground)
{
    // Only the first three belong to origin_bg_1. origin_bg_12.jpg begins with the same text but
    // is another picture, so matching by a bare prefix would wrongly keep it.
    const QStringList names
        = {QStringLiteral("origin_bg_1.jpg"), QStringLiteral("origin_bg_1_7.jpg"),
            QStringLiteral("origin_bg_1_12.jpg"), QStringLiteral("origin_bg_12.jpg"),
            QStringLiteral("temp_5.jpg"), QStringLiteral("temp_5_3.jpg")};
    for (const QString &name : names)
        dir.write(u"tn_caches/bg/"_qs + name, "x");
    const QString outside = dir.write(QStringLiteral("mine.jpg"), "the user's");
    // A link inside the folder to a file outside it: cleaning must remove the link and leave its
    // target alone.
    QFile::link(outside, QDir(folder()).filePath(QStringLiteral("link.jpg")));
    AppSettings::instance().theme.customBackground
        = QDir(folder()).filePath(QStringLiteral("origin_bg_1.jpg"));

    // This reset belongs to the unique_ptr and destroys the page, which starts the cleaning. It is
    // not the page's own reset().
    makeController().reset(); // open and close the page
    EXPECT_EQ(filesIn(folder()),
        (QStringList{QStringLiteral("origin_bg_1.jpg"), QStringLiteral("origin_bg_1_12.jpg"),
            QStringLiteral("origin_bg_1_7.jpg")}));
    EXPECT_EQ(contentOf(outside), "the user's");

    // No background stored (never saved, or reset): nothing is deleted.
    dir.write(u"tn_caches/bg/temp_6.jpg"_qs, "x");
    // A missing value and an empty string both mean no background, and cleaning must then leave
    // the folder alone.
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional(QString())})
        cleanUnusedBackgrounds(folder(), none);
    // The three files kept above plus the new temp_6.jpg.
    EXPECT_EQ(filesIn(folder()).size(), 4);
}

TEST_F(CustomBackgroundTest, ThePageOpensOnTheStoredBackgroundAndItsBlur)
{
    const QString stored = dir.write(u"tn_caches/bg/origin_bg_3.jpg"_qs, "x");
    const struct
    {
        std::optional<QString> background;
        std::optional<double> blur;
        QString source;
        QString shown;
        double level;
    } cases[] = {
        {std::nullopt, 9.0, QString(), QString(), 0},
        {stored, std::nullopt, stored, stored, 0},
        {stored, 0.0, stored, stored, 0},
        {stored, 12.7, stored, QDir(folder()).filePath(u"origin_bg_3_12.jpg"_qs), 12.7},
    };
    for (const auto &c : cases) {
        ThemeSettings &theme = AppSettings::instance().theme;
        // The settings must be in place before the page is made, because it reads them when it
        // opens.
        theme.customBackground = c.background;
        theme.customBackgroundBlur = c.blur;
        auto page = makeController();
        EXPECT_EQ(page->sourcePath(), c.source);
        EXPECT_EQ(page->shownPath(), c.shown);
        EXPECT_EQ(page->blur(), c.level);
    }
}

TEST_F(CustomBackgroundTest, TheSliderPreviewsHalfASecondAfterItsLastMove)
{
    auto timer = std::make_unique<ManualTimer>();
    // Ownership of the timer moves into the page below, so this pointer is valid only while the
    // page lives.
    ManualTimer *preview = timer.get();
    auto page
        = std::make_unique<CustomBackgroundController>(folder(), &clock, nullptr, std::move(timer));
    page->moveBlur(20); // no picture: nothing to preview
    EXPECT_FALSE(preview->isActive());

    ASSERT_TRUE(
        page->importPicture(QUrl::fromLocalFile(writePicture(dir, QStringLiteral("p.png")))));
    const QString source = page->sourcePath();
    page->moveBlur(4);
    page->moveBlur(9.5);
    EXPECT_EQ(page->blur(), 9.5); // the text follows at once
    EXPECT_EQ(page->shownPath(), source);
    EXPECT_EQ(preview->delayMs(), 500);
    // Two starts for three moves: the one without a picture started nothing, and the second move
    // after the import started the wait again.
    EXPECT_EQ(preview->starts(), 2);
    preview->fire();
    ASSERT_TRUE(page->busy()); // the blurred copy is being made
    // Attached once the page is already busy, so the next change it sees is the end of the work.
    QSignalSpy done(page.get(), &CustomBackgroundController::busyChanged);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(page->shownPath(), QString(source).replace(u".jpg"_qs, u"_9.jpg"_qs));
}

TEST_F(CustomBackgroundTest, ResetForgetsTheBackgroundAndDeletesNothing)
{
    auto page = makeController();
    ASSERT_TRUE(
        page->importPicture(QUrl::fromLocalFile(writePicture(dir, QStringLiteral("p.png")))));
    page->setBlur(2);
    wait(page->saveAsync());
    const QStringList saved = filesIn(folder());
    ASSERT_EQ(saved.size(), 2);
    // Attached after the save, so that only the message from the reset is counted.
    QSignalSpy toasts(page.get(), &CustomBackgroundController::toast);
    // The page's own reset, which clears the settings; page.reset() further down destroys the page
    // instead.
    page->reset();
    const ThemeSettings &theme = AppSettings::instance().theme;
    EXPECT_EQ(theme.customBackground, std::nullopt);
    EXPECT_EQ(theme.customBackgroundBlur, 0.0);
    EXPECT_EQ(theme.primaryColor, std::nullopt);
    EXPECT_TRUE(page->sourcePath().isEmpty());
    EXPECT_TRUE(page->shownPath().isEmpty());
    EXPECT_EQ(page->blur(), 0.0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("Save Success"));
    page.reset(); // closing the page
    // With no background stored, closing has nothing to compare the files with and must keep them
    // all.
    EXPECT_EQ(filesIn(folder()), saved);
    EXPECT_EQ(backgroundImageSource(theme), QString::fromLatin1(kDefaultBackgroundSource));
}

TEST(BackgroundImageSource, FallsBackToTheDefaultPicture)
{
    TempDir dir;
    const QString stored = dir.write(QStringLiteral("origin_bg_9.jpg"), "p");
    const QString blurred = dir.write(QStringLiteral("origin_bg_9_4.jpg"), "b");
    const QString fallback = QString::fromLatin1(kDefaultBackgroundSource);
    struct Case
    {
        std::optional<QString> background;
        std::optional<double> blur;
        QString expected;
    };
    // The level is cut to a whole number, so 4.9 finds the _4 copy. For 6.0 there is no _6 copy,
    // and the default is used rather than the sharp original.
    const Case cases[] = {
        {std::nullopt, std::nullopt, fallback},
        {stored, std::nullopt, QUrl::fromLocalFile(stored).toString()},
        {stored, 0.0, QUrl::fromLocalFile(stored).toString()},
        {stored, 4.9, QUrl::fromLocalFile(blurred).toString()},
        {stored, 6.0, fallback}, // its blurred copy is missing
        {dir.filePath(QStringLiteral("gone.jpg")), std::nullopt, fallback},
    };
    for (const Case &c : cases) {
        ThemeSettings theme;
        theme.customBackground = c.background;
        theme.customBackgroundBlur = c.blur;
        EXPECT_EQ(backgroundImageSource(theme), c.expected);
    }
}

TEST(ImageProcessor, BlurSpreadsAnEdgeAndKeepsFlatAreas)
{
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Black ends at x = 29 and white starts at x = 30. Columns 2 and 57 are far enough from that
    // edge to keep their exact values.
    painter.fillRect(30, 0, 30, 20, Qt::white);
    painter.end();
    const QImage result = ImageProcessor::blurred(image, 3.0);
    EXPECT_EQ(qRed(result.pixel(2, 10)), 0);
    EXPECT_EQ(qRed(result.pixel(57, 10)), 255);
    EXPECT_GT(qRed(result.pixel(29, 10)), 60);
    EXPECT_LT(qRed(result.pixel(30, 10)), 200);
    // A radius of 0 must leave the edge as it was.
    EXPECT_EQ(ImageProcessor::blurred(image, 0).pixel(29, 10), image.pixel(29, 10));
}
