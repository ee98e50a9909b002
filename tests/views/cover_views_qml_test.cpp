// The now-playing cover views loaded for real: the disc and the square cover style, the
// backdrop switcher on its controller and the lyric view's "LRC" chip, each saved as a
// screenshot; any QML warning fails.
#include "service/settings/app_settings.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "views/covers/image_switcher_controller.h"

#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts the theme into a known state before each test and supplies a temporary folder for the
// generated cover and the image cache. The members live as long as the test, and thus longer than
// the QML harness created in the test body.
class CoverViewsQml : public ::testing::Test
{
protected:
    void SetUp() override { applyThemeSettings(*theme, ThemeSettings{}, true); }
    // A cover of a red square inside a green frame, so a circular clip shows as green-free.
    QUrl coverFile()
    {
        QImage image(400, 400, QImage::Format_RGB32);
        // Green fills the image first, then red covers pixels 40 to 359 both ways, which leaves a
        // green frame 40 pixels wide. Seen on screen, green means that the cover's edge is not
        // clipped.
        image.fill(QColor(0x20, 0xA0, 0x40));
        for (int y = 40; y < 360; ++y)
            for (int x = 40; x < 360; ++x)
                image.setPixel(x, y, qRgb(0xD0, 0x20, 0x20));
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        image.save(path);
        return QUrl::fromLocalFile(path);
    }

    SettingsParts settings;
    Registered<Theme> theme{nullptr};
    TempDir dir;
};

// Searches the whole tree below root by object name and returns null when nothing matches, so a
// renamed QML item shows up as a null pointer in the test.
QQuickItem *child(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

} // namespace

TEST_F(CoverViewsQml, TheDiscAndTheSquareStyle)
{
    QmlHarness qml;
    const QUrl cover = coverFile();
    struct Case
    {
        const char *name;
        bool circle;
        double angle;
    };
    // Both styles get the same angle, so the square's rotation of 0 shows that it ignores the
    // angle rather than that none was set.
    for (const Case c : {Case{"circle", true, 30.0}, Case{"square", false, 30.0}}) {
        QQuickItem *view = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/DiscCoverView.qml"),
            {{QStringLiteral("image"), cover}, {QStringLiteral("circle"), c.circle},
                {QStringLiteral("angle"), c.angle}, {QStringLiteral("width"), 1000},
                {QStringLiteral("height"), 600}});
        ASSERT_NE(view, nullptr) << qml.warningText().toStdString();
        const QImage shot = qml.grab();
        qml.screenshot(QStringLiteral("disc_cover_") + QString::fromLatin1(c.name));
        QQuickItem *disc = child(view, "discCoverDisc");
        QQuickItem *square = child(view, "discCoverSquare");
        ASSERT_TRUE(disc && square);
        // Both items exist in either style and keep their size; only their visibility changes with
        // circle.
        EXPECT_EQ(disc->isVisible(), c.circle) << c.name;
        EXPECT_EQ(square->isVisible(), !c.circle) << c.name;
        // The largest square that fits is 600: the disc is 48 smaller, the square 72.
        EXPECT_DOUBLE_EQ(disc->width(), 552);
        EXPECT_DOUBLE_EQ(square->width(), 528);
        // The disc turns with the angle; the square does not.
        EXPECT_DOUBLE_EQ(disc->rotation(), c.angle);
        EXPECT_DOUBLE_EQ(square->rotation(), 0);

        const QPoint centre(500, 300);
        EXPECT_GT(qRed(shot.pixel(centre)), 180) << c.name << ": the cover shows in the middle";
        // The corner of the cover's square: inside the disc it lies under the vinyl (the cover
        // is round), in the square style it is the cover's green frame.
        const double e = 552 - 20;
        // e is 532, so half is int(186.2) - 4 = 182. That point lies about 257 pixels from the
        // centre: inside the disc's radius of 276, but outside a circle of radius 186 drawn into
        // the cover's square.
        const int half = int(0.7 * e / 2) - 4;
        const QRgb corner = shot.pixel(centre + QPoint(-half, -half));
        if (c.circle) {
            // The limit lies between the green part of the red area, 0x20, and that of the frame,
            // 0xA0.
            EXPECT_LT(qGreen(corner), 0x60) << "the cover is clipped to a circle";
        } else {
            // The square is 528 wide, so its left edge is 264 from the centre. At 250 the point is
            // 14 pixels inside it, within the frame, which scales to about 53 pixels.
            const QRgb frame = shot.pixel(centre + QPoint(-250, 0));
            EXPECT_GT(qGreen(frame), 0x80) << "the square shows the whole cover";
        }
        // Removes the view before the next one is shown, so the two cannot overlap in a
        // screenshot.
        delete view;
    }

    // No height: no disc at all. A view below takes its room from the cover's area.
    QQuickItem *flat = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/DiscCoverView.qml"),
        {{QStringLiteral("image"), cover}, {QStringLiteral("width"), 400},
            {QStringLiteral("height"), 0}});
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(child(flat, "discCoverDisc")->isVisible());
    delete flat;
    // Declared before the view that uses it and destroyed after that view is deleted, as the
    // property holds only a pointer to it.
    QQmlComponent below(&qml.engine);
    below.setData("import QtQuick\nRectangle { implicitHeight: 100; color: 'blue' }", QUrl());
    QQuickItem *withBelow = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/DiscCoverView.qml"),
        {{QStringLiteral("image"), cover}, {QStringLiteral("width"), 1000},
            {QStringLiteral("height"), 600},
            {QStringLiteral("below"), QVariant::fromValue(&below)}});
    ASSERT_NE(withBelow, nullptr) << qml.warningText().toStdString();
    qml.grab();
    // The blue item takes 100 of the 600 pixels of height. The remaining 500 are now the limiting
    // side, so the disc is sized from them and not from the width.
    EXPECT_DOUBLE_EQ(child(withBelow, "discCoverArea")->height(), 500);
    EXPECT_DOUBLE_EQ(child(withBelow, "discCoverDisc")->width(), 500 - 48);
    delete withBelow;
    // Warnings collect over all views shown in this test, so a single check at the end covers
    // them.
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

// Drives the disc through rotationState: 0 holds it at its start, 1 turns it and 2 stops it at its
// current angle.
TEST_F(CoverViewsQml, TheDiscTurnsStopsWhereItIsAndGoesBackToItsStart)
{
    QmlHarness qml;
    QQuickItem *view = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/DiscCoverView.qml"),
        {{QStringLiteral("image"), coverFile()}, {QStringLiteral("width"), 600},
            {QStringLiteral("height"), 600}, {QStringLiteral("rotationState"), 0}});
    ASSERT_NE(view, nullptr) << qml.warningText().toStdString();
    qml.grab();
    QQuickItem *disc = child(view, "discCoverDisc");
    EXPECT_DOUBLE_EQ(disc->rotation(), 0);
    view->setProperty("rotationState", 1);
    // Waits for real movement, so that the stop below is tested at an angle other than 0.
    EXPECT_TRUE(spinUntil([&] { return disc->rotation() > 1; }));
    view->setProperty("rotationState", 2);
    const double stopped = disc->rotation();
    // The condition never holds, so this simply runs events for 100 ms; an animation that was
    // still going would change the angle in that time.
    spinUntil([] { return false; }, 100);
    EXPECT_DOUBLE_EQ(disc->rotation(), stopped) << "a new song while paused leaves it there";
    view->setProperty("rotationState", 1);
    EXPECT_TRUE(spinUntil([&] { return disc->rotation() > stopped + 0.5; }))
        << "it turns on from where it stopped";
    view->setProperty("rotationState", 0);
    // Read without running events first: going back to the start is a jump, not an animation.
    EXPECT_DOUBLE_EQ(disc->rotation(), 0);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete view;
}

TEST_F(CoverViewsQml, TheSwitcherShowsItsControllersSlotsOverTheDefault)
{
    // Supplies the controller's timers, so its timing depends on the test and not on the real
    // clock. It is declared first and so outlives the controller.
    ManualClock timeline;
    ImageSwitcherController::Environment env;
    env.processor = std::make_unique<ImageProcessor>(dir.filePath(QStringLiteral("cache")));
    env.timers = timeline.factory();
    env.defaultAsset = QStringLiteral(":/Tonvale/Shell/assets/images/background.png");
    ImageSwitcherController controller(std::move(env));
    // The default background loads asynchronously. The test waits for it before setting the cover,
    // because the second slot is compared with it later.
    ASSERT_TRUE(spinUntil([&] { return controller.pendingDefaultLoad()->isReady(); }));
    wait(controller.setCover(coverFile().toLocalFile()));

    QmlHarness qml;
    // Cast to QObject so that the variant holds a plain object pointer.
    QQuickItem *view = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/ImageSwitcher.qml"),
        {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject *>(&controller))}});
    ASSERT_NE(view, nullptr) << qml.warningText().toStdString();
    QQuickItem *first = child(view, "imageSwitcherFirst");
    QQuickItem *second = child(view, "imageSwitcherSecond");
    // The first cover goes into slot A at full opacity, while the other image keeps the default
    // background and stays transparent.
    EXPECT_EQ(first->property("source").toUrl(), controller.slotA());
    EXPECT_EQ(second->property("source").toUrl(), controller.defaultBackground());
    EXPECT_DOUBLE_EQ(first->property("opacity").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(second->property("opacity").toDouble(), 0.0);
    // Status 1 is Image.Ready in Qt Quick. Without this wait the screenshot could be taken before
    // the picture is decoded.
    EXPECT_TRUE(spinUntil([&] { return first->property("status").toInt() == 1; }));
    const QImage shot = qml.grab();
    qml.screenshot(QStringLiteral("image_switcher_cover"));
    // The blurred red cover fills the window.
    EXPECT_GT(qRed(shot.pixel(500, 300)), 150);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete view;
}

TEST_F(CoverViewsQml, TheLrcChipTintsUnderThePointerAndTaps)
{
    QmlHarness qml;
    QQuickItem *chip = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/LrcChip.qml"));
    ASSERT_NE(chip, nullptr) << qml.warningText().toStdString();
    chip->setPosition(QPointF(20, 20));
    qml.grab();
    // Fully transparent at rest; the tint appears only while the pointer is over the chip.
    EXPECT_EQ(chip->property("color").value<QColor>().alpha(), 0);
    int taps = 0;
    // The tapped signal is declared in QML and has no C++ member to name, so it is connected by
    // string to an existing slot. A tap then deletes the chip, and its destruction raises the
    // counter, which is how the test sees the tap.
    QObject::connect(chip, SIGNAL(tapped()), chip, SLOT(deleteLater()));
    QObject::connect(chip, &QObject::destroyed, [&taps] { ++taps; });
    // Mouse events are sent to the window, so the chip's centre has to be converted from its own
    // coordinates to those of the scene.
    const QPoint centre
        = chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint();
    QTest::mouseMove(&qml.window, centre);
    EXPECT_TRUE(spinUntil([&] { return chip->property("hovered").toBool(); }, 2000));
    EXPECT_GT(chip->property("color").value<QColor>().alpha(), 0);
    QTest::mouseClick(&qml.window, Qt::LeftButton, Qt::NoModifier, centre);
    // deleteLater acts only when events run, hence the wait. After it the chip is gone and its
    // pointer must not be used, which is also why this test has no delete.
    EXPECT_TRUE(spinUntil([&] { return taps == 1; }, 2000));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
