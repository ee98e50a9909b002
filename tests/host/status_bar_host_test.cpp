// The host's status item: the channel's host end, the strip's layout and lyric line, the strip
// window and the tray face.
#include "host/desktop/desktop_host.h"
#include "host/desktop/lyric_strip_window.h"
#include "host/desktop/marquee_view.h"
#include "host/desktop/status_bar_control_view.h"
#include "host/desktop/status_bar_lyrics_controller.h"
#include "host/desktop/tray_face.h"
#include "shell/mac_status_bar_channels.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every Qt warning while it lives (QML binding errors arrive this way).
class WarningCatcher
{
public:
    // The slot is filled before the handler goes in, so the first message already finds its
    // catcher. There is one slot for the whole process, so only one catcher may live at a time.
    WarningCatcher()
    {
        current() = this;
        // qInstallMessageHandler takes a plain function pointer, so the lambda captures nothing
        // and reaches the object through current(). Messages are not passed on to the earlier
        // handler: debug and info texts are dropped, the others are kept in warnings.
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                if (type != QtDebugMsg && type != QtInfoMsg && current())
                    current()->warnings << message;
            });
    }
    ~WarningCatcher()
    {
        // The earlier handler returns first, then the slot is cleared; the null check in the
        // lambda covers a call that finds no catcher.
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList warnings;

private:
    static WarningCatcher *&current()
    {
        // A function-local static gives the captureless handler one shared place to look, without
        // a separate definition outside the class.
        static WarningCatcher *slot = nullptr;
        return slot;
    }
    QtMessageHandler m_previous = nullptr;
};

// An item of the strip by its name, through the visual tree (Repeater delegates are not
// QObject children of the root).
QQuickItem *stripItem(QQuickItem *root, const QString &name)
{
    // Depth-first search that returns the first match. A null root gives null, so a caller can
    // pass rootObject() unchecked and test only the result.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = stripItem(child, name))
            return found;
    }
    return nullptr;
}

// Calls the controller's handler directly, without a channel, and waits for the coroutine to
// finish. An error thrown inside comes out of wait(), which the test for an unknown method relies
// on.
QVariant call(
    StatusBarLyricsController &controller, const QString &method, const QVariantMap &arguments = {})
{
    return wait(controller.handleMethodCall(method, arguments));
}

// Both keys are present in the map whatever is passed. An argument of {} becomes an invalid
// QVariant under its key, the form a null takes, which differs from a key that is missing.
QVariantMap showArgs(const QVariant &buttons, const QVariant &width)
{
    return {{u"buttons"_qs, buttons}, {u"width"_qs, width}};
}

// Listed in slot order from the left, so in a strip of 300 "previous" lands at 154 and "love" at
// 244.
const QStringList fourButtons{u"previous"_qs, u"pause"_qs, u"next"_qs, u"love"_qs};

} // namespace

// ---- control-button layout ----

struct LayoutCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char *name;
    QStringList buttons;
    double width;
    // In slot order, without the slots that stay empty.
    QList<ControlButtonSlot> expected;
    // Whether the layout is expected to write its "no button added." notice to stdout, as it does
    // for a name it does not know.
    bool printsNoButton;
};

class ControlButtonLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(ControlButtonLayout, FollowsTheFormula)
{
    const LayoutCase &c = GetParam();
    ::testing::internal::CaptureStdout();
    // The layout runs between the start of the capture and its reading. Reading also ends the
    // capture, so the failure texts of the checks below reach the real stdout.
    const QList<ControlButtonSlot> slots
        = StatusBarControlView::layoutControlButtons(c.buttons, c.width, 26);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(slots, c.expected);
    EXPECT_EQ(printed.find("no button added.") != std::string::npos, c.printsNoButton);
}

// The expected places follow x = width - 26 - 30 * (count - index). With four buttons in 300 the
// first is at 300 - 26 - 120 = 154 and the last at 244. Count includes slots that stay empty: in
// "twice" the first "next" would be at 184, so "play" keeps 214. In "overflow" the first is at 150
// - 26 - 180 = -56, with no clamping to the edge.
INSTANTIATE_TEST_SUITE_P(Cases, ControlButtonLayout,
    ::testing::Values(
        LayoutCase{"four", fourButtons, 300,
            {{u"previous"_qs, 154}, {u"pause"_qs, 184}, {u"next"_qs, 214}, {u"love"_qs, 244}},
            false},
        LayoutCase{"empty", {}, 300, {}, false},
        // One button per name: the later slot wins, the earlier stays empty.
        LayoutCase{"twice", {u"next"_qs, u"play"_qs, u"next"_qs}, 300,
            {{u"play"_qs, 214}, {u"next"_qs, 244}}, false},
        LayoutCase{"capital", {u"Play"_qs, u"next"_qs}, 300, {{u"next"_qs, 244}}, true},
        // Too many for the strip: the first ones start left of its edge.
        LayoutCase{"overflow",
            {u"previous"_qs, u"play"_qs, u"pause"_qs, u"next"_qs, u"love"_qs, u"unlove"_qs}, 150,
            {{u"previous"_qs, -56}, {u"play"_qs, -26}, {u"pause"_qs, 4}, {u"next"_qs, 34},
                {u"love"_qs, 64}, {u"unlove"_qs, 94}},
            false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StatusBarControlView, HoverSwapsTheLineForTheButtons)
{
    StatusBarControlView view(300);
    // The app button takes the last 26 points, 300 - 26 = 274, and the lyric line gets all the
    // room to its left.
    EXPECT_EQ(view.appButtonX(), 274);
    EXPECT_EQ(view.lyricView()->frameWidth(), 274);
    view.setDisplayedButtons(fourButtons);
    EXPECT_TRUE(view.lyriceViewVisible());
    EXPECT_TRUE(view.buttonSlots().isEmpty()); // the list shows at the next hover
    // Entering hides the line and lays out the stored list; leaving clears the slots again. The
    // slots are therefore empty whenever the line shows, and reading them without a hover gives
    // nothing.
    view.mouseEntered();
    EXPECT_FALSE(view.lyriceViewVisible());
    ASSERT_EQ(view.buttonSlots().size(), 4);
    EXPECT_EQ(view.buttonSlots().first().x, 154);
    // A new list while shown is laid out at once.
    view.setDisplayedButtons({u"play"_qs});
    ASSERT_EQ(view.buttonSlots().size(), 1);
    // A single button takes the slot next to the app button, 274 - 30 = 244, so the row is aligned
    // to the right and moves when the count changes.
    EXPECT_EQ(view.buttonSlots().first().x, 244);
    view.mouseExited();
    EXPECT_TRUE(view.lyriceViewVisible());
    EXPECT_TRUE(view.buttonSlots().isEmpty());
    // Hovering with an empty list shows only the app button.
    view.setDisplayedButtons({});
    // The line gives way even though there is no button to show: hovering alone decides, not the
    // length of the list.
    view.mouseEntered();
    EXPECT_FALSE(view.lyriceViewVisible());
    EXPECT_TRUE(view.buttonSlots().isEmpty());
}

TEST(StatusBarControlView, PressesGoToTheCallbackByName)
{
    StatusBarControlView view(300);
    QStringList pressed;
    int toggles = 0;
    // An empty std::function throws when called, so a press has to check for a callback first.
    view.press(u"next"_qs); // no callback yet: nothing
    view.onControled = [&pressed](const QString &type) { pressed << type; };
    view.toggleAppWindow = [&toggles] { ++toggles; };
    // The six known names pass through unchanged and in order. "stop" is not one of them and must
    // not reach the callback, so the expected list ends at "unlove".
    for (const QString &name :
        {u"pause"_qs, u"play"_qs, u"previous"_qs, u"next"_qs, u"love"_qs, u"unlove"_qs, u"stop"_qs})
        view.press(name);
    // The app button has its own callback: it raises toggles and adds nothing to pressed.
    view.pressAppButton();
    EXPECT_EQ(pressed,
        QStringList(
            {u"pause"_qs, u"play"_qs, u"previous"_qs, u"next"_qs, u"love"_qs, u"unlove"_qs}));
    EXPECT_EQ(toggles, 1);
}

// ---- the lyric line ----

class MarqueeViewTest : public ::testing::Test
{
protected:
    // The view owns the timer; the raw pointer taken before the move lets a test fire it by hand
    // and stays valid only as long as the view. The font size is set in pixels so that it does not
    // depend on the screen's resolution.
    MarqueeViewTest()
    {
        auto owned = std::make_unique<ManualTimer>();
        timer = owned.get();
        view = std::make_unique<MarqueeView>(std::move(owned));
        QFont font(u"DejaVu Sans"_qs);
        font.setPixelSize(13);
        view->setFont(font);
    }
    // Measures with the view's own font, so the expected widths hold whichever font the system
    // really supplies for the requested family.
    double widthOf(const QString &text) const
    {
        return QFontMetricsF(view->font()).horizontalAdvance(text);
    }
    // Not owned: it points into view.
    ManualTimer *timer = nullptr;
    std::unique_ptr<MarqueeView> view;
};

TEST_F(MarqueeViewTest, ALineThatFitsStaysStillAndOnePointMoreSlidesOnePoint)
{
    const QString line = u"A line of the song"_qs;
    // The exact limit: the text plus a margin of 4 equals the frame, and equal still counts as
    // fitting. No timer is started, so the line can never begin to move.
    view->setFrameWidth(widthOf(line) + 4);
    view->setText(line);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(view->sliding());

    // One point narrower, so text + 4 is larger than the frame by exactly 1. That 1 is the
    // distance the slide has to cover.
    view->setFrameWidth(widthOf(line) + 3);
    view->setText(line);
    ASSERT_TRUE(timer->isActive());
    // A line that is too long first waits 1000 ms so its start can be read. Only the timer's
    // firing turns on sliding().
    EXPECT_EQ(timer->delayMs(), 1000);
    EXPECT_FALSE(view->sliding()); // still for the first second
    timer->fire();
    EXPECT_TRUE(view->sliding());
    EXPECT_DOUBLE_EQ(view->slideDistance(), 1.0);
}

TEST_F(MarqueeViewTest, ALongLineSlidesItsOverflowAtSeventyPointsASecond)
{
    const QString line
        = u"A rather long lyric line that never fits into the status strip at all"_qs;
    const double w = widthOf(line);
    view->setFrameWidth(w - 126); // 130 points to travel with the margin of 4
    view->setText(line);
    // Firing by hand stands for the end of the first second, so the test needs no real waiting.
    timer->fire();
    EXPECT_TRUE(view->sliding());
    // The overflow is w + 4 - (w - 126) = 130. The tolerance allows for rounding, as w is a
    // measured fraction.
    EXPECT_NEAR(view->slideDistance(), 130.0, 1e-9);
    // 130 points at 70 points a second take 1.85714 seconds, kept as 1857 whole milliseconds.
    EXPECT_EQ(view->slideDuration(), 1857);

    // The next line shows at once from its start; a short one stays still.
    view->setText(u"short"_qs);
    // Setting a text resets the slide: the distance goes back to 0 and no timer is left running,
    // so nothing of the long line's movement carries over.
    EXPECT_FALSE(view->sliding());
    EXPECT_EQ(view->slideDistance(), 0);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MarqueeViewTest, ANewLineDropsTheWaitOfTheEarlierOne)
{
    const QString longLine = u"A rather long lyric line that never fits into the strip"_qs;
    // Far narrower than the long line but wide enough for "tiny", so only the first text starts
    // the wait.
    view->setFrameWidth(100);
    view->setText(longLine);
    ASSERT_TRUE(timer->isActive());
    view->setText(u"tiny"_qs);
    EXPECT_FALSE(timer->isActive()); // the earlier start never slides the new line
    EXPECT_EQ(view->text(), u"tiny"_qs);
}

// ---- the channel's host end ----

class StatusBarChannelHost : public ::testing::Test
{
protected:
    // A fresh controller for each test, with no strip and no view until the first show. No channel
    // is set up here; the tests reach the handler through call().
    StatusBarLyricsController controller;
};

TEST_F(StatusBarChannelHost, FirstShowWithoutWidthMakesAStripOf300)
{
    // The window is created by the first show, not by the constructor, so callers must expect null
    // before it.
    EXPECT_EQ(controller.statusItem(), nullptr);
    // An invalid QVariant is the normal answer of a method that returns nothing; a failure would
    // come as an exception instead.
    EXPECT_FALSE(call(controller, u"showStatusItems"_qs, showArgs({}, {})).isValid());
    ASSERT_NE(controller.statusItem(), nullptr);
    EXPECT_EQ(controller.statusItem()->width(), 300);
    // Until a lyric arrives the line holds the app's name.
    EXPECT_EQ(controller.statusBarView()->lyricView()->text(), u"Tonvale"_qs);
    // The strip must not take the keyboard focus from the window being worked in, and it has to
    // stay above the others to be readable.
    EXPECT_TRUE(controller.statusItem()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(controller.statusItem()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(StatusBarChannelHost, AWidthResizesTheSameStripAndKeepsButtonsAndLine)
{
    call(controller, u"showStatusItems"_qs, showArgs(fourButtons, 300.0));
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, u"first line"_qs}});
    // The pointers are kept to compare identity later: a resize that built a new window or view
    // would give a different address.
    const LyricStripWindow *first = controller.statusItem();
    StatusBarControlView *view = controller.statusBarView();

    // A slider drag: one width per step, shrinking and growing, each on the same window.
    for (double width : {420.0, 150.0, 299.0, 300.0}) {
        // The null buttons mean "leave the list as it is", so the four set at the start must
        // survive all four resizes.
        call(controller, u"showStatusItems"_qs, showArgs({}, width));
        ASSERT_EQ(controller.statusItem(), first) << width;
        EXPECT_EQ(controller.statusItem()->width(), int(width)) << width;
        // Minimum and maximum both follow the width, which pins the size. They have to move with
        // each step, or the old limits would hold the window at its former width.
        EXPECT_EQ(controller.statusItem()->minimumWidth(), int(width)) << width;
        EXPECT_EQ(controller.statusItem()->maximumWidth(), int(width)) << width;
        EXPECT_EQ(view->width(), width);
    }
    EXPECT_EQ(controller.statusBarView(), view);
    EXPECT_EQ(view->displayedButtons(), fourButtons);
    EXPECT_EQ(view->lyricView()->text(), u"first line"_qs);

    // The reverse case: a list without a width replaces the buttons and leaves the window and its
    // size alone.
    call(controller, u"showStatusItems"_qs, showArgs(QStringList{u"play"_qs}, {}));
    EXPECT_EQ(controller.statusItem(), first);
    EXPECT_EQ(view->displayedButtons(), QStringList{u"play"_qs});
}

struct WrongArgumentCase
{
    const char *name;
    // One value of each case is wrong and the other null, so a change in the strip could come only
    // from the wrong one.
    QVariant buttons;
    QVariant width;
};

class StatusBarWrongArguments : public ::testing::TestWithParam<WrongArgumentCase>
{
};

TEST_P(StatusBarWrongArguments, CountAsAbsent)
{
    StatusBarLyricsController controller;
    // Starts from a known state, so "absent" can be seen as nothing having changed.
    call(controller, u"showStatusItems"_qs, showArgs(fourButtons, 300.0));
    const LyricStripWindow *before = controller.statusItem();
    // A wrong type is not an error: the call is answered with the usual invalid QVariant and the
    // value is passed over.
    const QVariant answer
        = call(controller, u"showStatusItems"_qs, showArgs(GetParam().buttons, GetParam().width));
    EXPECT_FALSE(answer.isValid());
    EXPECT_EQ(controller.statusItem(), before); // no width: not recreated
    EXPECT_EQ(controller.statusItemWidth(), 300);
    EXPECT_EQ(controller.statusBarView()->displayedButtons(), fourButtons);
}

// Values are not converted: the text "400" does not become a width and true does not become 1. A
// list is taken whole or not at all, so {"next", 3} does not shrink to {"next"} and the four
// earlier buttons stay.
INSTANTIATE_TEST_SUITE_P(Cases, StatusBarWrongArguments,
    ::testing::Values(WrongArgumentCase{"nulls", {}, {}},
        WrongArgumentCase{"widthAsText", {}, u"400"_qs}, WrongArgumentCase{"widthAsBool", {}, true},
        WrongArgumentCase{"buttonsAsText", u"next"_qs, {}},
        WrongArgumentCase{"buttonsWithANumber", QVariantList{u"next"_qs, 3}, {}},
        WrongArgumentCase{"buttonsAsMap", QVariantMap{{u"a"_qs, u"next"_qs}}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StatusBarChannelHost, ListsOfVariantTextsAndIntegerWidthsAreRead)
{
    // A list may come as a QVariantList of texts instead of a QStringList, and a width as a 64-bit
    // integer instead of a double; both forms must be accepted.
    call(controller, u"showStatusItems"_qs,
        showArgs(QVariantList{u"previous"_qs, u"next"_qs}, qint64(350)));
    EXPECT_EQ(controller.statusItemWidth(), 350);
    EXPECT_EQ(
        controller.statusBarView()->displayedButtons(), QStringList({u"previous"_qs, u"next"_qs}));
}

TEST_F(StatusBarChannelHost, HideKeepsTheViewForTheNextShow)
{
    // Before the first show nothing exists to change.
    EXPECT_FALSE(call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, u"early"_qs}}).isValid());
    // A lyric sent before the first show creates no view and is not kept.
    EXPECT_EQ(controller.statusBarView(), nullptr);
    // Hiding with nothing shown is answered all the same.
    EXPECT_FALSE(call(controller, u"hideStatusItems"_qs).isValid());

    call(controller, u"showStatusItems"_qs, showArgs(fourButtons, 320.0));
    StatusBarControlView *view = controller.statusBarView();
    // Hiding drops the window but keeps the view, so the pointer taken above stays good and a
    // lyric sent meanwhile still reaches it.
    call(controller, u"hideStatusItems"_qs);
    EXPECT_EQ(controller.statusItem(), nullptr);
    EXPECT_EQ(controller.statusBarView(), view);
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, u"while hidden"_qs}});

    call(controller, u"showStatusItems"_qs, showArgs({}, {}));
    ASSERT_NE(controller.statusItem(), nullptr);
    // The width of the last show is remembered: without a new one the strip returns at 320, not at
    // the default of 300.
    EXPECT_EQ(controller.statusItem()->width(), 320);
    EXPECT_EQ(controller.statusBarView(), view);
    EXPECT_EQ(view->displayedButtons(), fourButtons);
    EXPECT_EQ(view->lyricView()->text(), u"while hidden"_qs);
}

TEST_F(StatusBarChannelHost, UpdateLyricsReadsOnlyText)
{
    call(controller, u"showStatusItems"_qs, showArgs({}, {}));
    // Can be held across the calls below because updates change the text of the same line object.
    MarqueeView *line = controller.statusBarView()->lyricView();
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, u"line one"_qs}});
    EXPECT_EQ(line->text(), u"line one"_qs);
    // A null or a number under the key leaves the current line standing.
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, QVariant()}});
    EXPECT_EQ(line->text(), u"line one"_qs);
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, 5}});
    EXPECT_EQ(line->text(), u"line one"_qs);
    // A missing key is not the same as a null one: here the line goes back to the app's name.
    call(controller, u"updateLyrics"_qs, {});
    EXPECT_EQ(line->text(), u"Tonvale"_qs);
}

TEST_F(StatusBarChannelHost, AnOtherMethodIsNotImplemented)
{
    try {
        // The error surfaces in wait(). If none came, FAIL would end the test with a message
        // instead of letting it pass silently.
        call(controller, u"setTitle"_qs);
        FAIL() << "no error";
    } catch (const MethodChannelError &e) {
        EXPECT_EQ(e.code(), u"notImplemented"_qs);
    }
}

namespace {
// Notes each call by name in order of arrival, so a test can check both which control was reached
// and the sequence.
struct RecordingControls : StatusBarControls
{
    QStringList calls;
    void playOrPause() override { calls << u"playOrPause"_qs; }
    void next() override { calls << u"next"_qs; }
    void previous() override { calls << u"previous"_qs; }
    void toggleFavourite() override { calls << u"toggleFavourite"_qs; }
};
} // namespace

// Both ends over the real channel: the app's pushes drive the strip, the strip's buttons reach
// the app's playback controls.
TEST(StatusBarChannelBothEnds, AppPushesShowTheStripAndItsButtonsPlay)
{
    // Declared before the app end that holds a pointer to it, so it is destroyed after it.
    RecordingControls controls;
    MacStatusBarChannels app(&controls);
    // Both ends are registered before the first push, as a message needs a handler on the side
    // that receives it.
    app.registerStatusBarHandler();
    StatusBarLyricsController host;
    host.setUpChannel();

    // Show goes before the lyric, since a lyric without a view would be lost.
    wait(app.showStatusItems(fourButtons, 300.0));
    wait(app.updateLyrics(u"the current line"_qs));
    ASSERT_NE(host.statusItem(), nullptr);
    EXPECT_EQ(host.statusBarView()->lyricView()->text(), u"the current line"_qs);

    StatusBarControlView *view = host.statusBarView();
    // The slots are filled only while hovering, so without this the loop below would press
    // nothing.
    view->mouseEntered();
    for (const ControlButtonSlot &slot : view->buttonSlots())
        view->press(slot.name);
    // A press returns before its message has crossed the channel, so the test runs the event loop
    // until all four have arrived. On the way "pause" becomes playOrPause and "love" becomes
    // toggleFavourite.
    EXPECT_TRUE(spinUntil([&controls] { return controls.calls.size() == 4; }));
    EXPECT_EQ(controls.calls,
        QStringList({u"previous"_qs, u"playOrPause"_qs, u"next"_qs, u"toggleFavourite"_qs}));

    wait(app.hideStatusItems());
    EXPECT_EQ(host.statusItem(), nullptr);
    // The channel is looked up by name and outlives this test. The app's handler is removed while
    // app and controls still exist, so a later message cannot reach destroyed objects.
    MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName))
        .setHandler(MethodChannel::Side::app, {});
}

// ---- the strip window ----

TEST(LyricStripWindow, LoadsWithoutWarningsAndShowsButtonsOnHover)
{
    // Installed before the strip is created, so messages from loading its QML are caught too.
    WarningCatcher catcher;
    StatusBarLyricsController controller;
    call(controller, u"showStatusItems"_qs, showArgs(fourButtons, 300.0));
    // A line from a lyric file is shown as written, markup and all.
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, u"<b>晚风</b>吹过 the evening wind"_qs}});
    LyricStripWindow *strip = controller.statusItem();
    ASSERT_NE(strip, nullptr);
    // Ready means the QML was loaded and its root object made; the lookups below depend on that.
    ASSERT_EQ(strip->status(), QQuickView::Ready);
    // An unexposed window may not have been drawn yet, and the grab below needs a rendered frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip));
    QQuickItem *root = strip->rootObject();
    ASSERT_NE(root, nullptr);
    auto *lyric = stripItem(root, u"lyricView"_qs);
    ASSERT_NE(lyric, nullptr);
    EXPECT_TRUE(lyric->isVisible());
    // No text item may interpret markup, otherwise the tags in the line above would turn into bold
    // text and vanish from view.
    EXPECT_TRUE(richTextsUnder(root).isEmpty()) << richTextsUnder(root).join(u'|').toStdString();
    strip->grabWindow().save(screenshotPath(u"lyric_strip"_qs));

    controller.statusBarView()->mouseEntered();
    // The buttons are created from the slot list and may appear only after events have run, hence
    // the wait. On failure the QML warnings are printed, as they are the likeliest explanation.
    EXPECT_TRUE(spinUntil([root] { return stripItem(root, u"button_love"_qs); }))
        << catcher.warnings.join(u'\n').toStdString();
    EXPECT_FALSE(lyric->isVisible());
    const auto *love = stripItem(root, u"button_love"_qs);
    ASSERT_NE(love, nullptr);
    // The item's place must equal the computed slot: "love" is the last of four, 274 - 30 = 244.
    EXPECT_EQ(love->x(), 244);
    const auto *app = stripItem(root, u"appButton"_qs);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->x(), 274);
    strip->grabWindow().save(screenshotPath(u"lyric_strip_hover"_qs));
    // Checked last so that it covers the hover state as well as the loading.
    EXPECT_TRUE(catcher.warnings.isEmpty()) << catcher.warnings.join(u'\n').toStdString();
}

TEST(LyricStripWindow, RemembersWhereItWasPut)
{
    // The preferences must be in place before the store is used, and they go to a file in the temp
    // directory.
    SettingsParts parts(QDir::temp().filePath(u"strip_prefs.ini"_qs));
    // The position is kept as a JSON text under one key; the window reads it in its constructor,
    // so it has to be stored before the strip is built.
    PreferencesStore::instance().setText(
        QString::fromLatin1(LyricStripWindow::positionKey), u"{\"x\":120,\"y\":40}"_qs);
    StatusBarControlView view(300);
    LyricStripWindow strip(view, 300);
    EXPECT_EQ(strip.position(), QPoint(120, 40));
    strip.setPosition(200, 60);
    // Moving alone is not relied on to save anything; the place is written by this call and read
    // back through storedPosition().
    strip.rememberPosition();
    EXPECT_EQ(LyricStripWindow::storedPosition(), QPoint(200, 60));
    // Unreadable: the default place.
    PreferencesStore::instance().setText(
        QString::fromLatin1(LyricStripWindow::positionKey), u"{\"x\":\"a\"}"_qs);
    // An x that is text and a missing y give nullopt rather than a position of 0, so a damaged
    // value cannot be mistaken for the top left corner.
    EXPECT_EQ(LyricStripWindow::storedPosition(), std::nullopt);
}

// ---- the tray face and the window ----

TEST(TrayFace, MenuHoldsTheButtonsThenShowAndQuit)
{
    StatusBarLyricsController controller;
    int shows = 0;
    int quits = 0;
    // Of the four callbacks only the second and the last are counted: "Show window" must reach the
    // one and "Quit" the other.
    TrayFace tray(
        controller, {[] { return false; }, [&shows] { ++shows; }, [] {}, [&quits] { ++quits; }});
    // Reads the menu afresh at each call, because its entries change with the pushes. Separators
    // have no text of their own and are written as "-".
    const auto texts = [&tray] {
        QStringList list;
        for (QAction *action : tray.menu().actions())
            list << (action->isSeparator() ? u"-"_qs : action->text());
        return list;
    };
    // Before the app's first push: the plain play buttons.
    EXPECT_EQ(texts(),
        QStringList(
            {u"Previous"_qs, u"Play"_qs, u"Next"_qs, u"-"_qs, u"Show window"_qs, u"Quit"_qs}));
    EXPECT_EQ(tray.toolTip(), u"Tonvale"_qs);

    // The tray follows the same list as the strip, with the names turned into titles: "pause"
    // gives "Pause", and "love" adds a fourth entry.
    call(controller, u"showStatusItems"_qs, showArgs(fourButtons, {}));
    call(controller, u"updateLyrics"_qs, {{u"lyric"_qs, u"a line"_qs}});
    EXPECT_EQ(texts(),
        QStringList({u"Previous"_qs, u"Pause"_qs, u"Next"_qs, u"Love"_qs, u"-"_qs,
            u"Show window"_qs, u"Quit"_qs}));
    EXPECT_EQ(tray.toolTip(), u"a line"_qs);

    // With four buttons the separator is at index 4, so "Show window" is at 5 and "Quit" at 6.
    // With three buttons both would be one lower.
    tray.menu().actions().at(5)->trigger();
    tray.menu().actions().at(6)->trigger();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(quits, 1);

    // The lyric strip goes (its switch turned off): the line goes, the buttons stay.
    call(controller, u"hideStatusItems"_qs);
    EXPECT_EQ(tray.toolTip(), u"Tonvale"_qs);
    EXPECT_EQ(texts().first(4), QStringList({u"Previous"_qs, u"Pause"_qs, u"Next"_qs, u"Love"_qs}));
}

// With the status-bar lyric off the app sends the buttons alone: the tray offers them, no strip
// shows, and a press plays.
TEST(StatusBarChannelBothEnds, WithTheLyricOffTheTrayStillHasThePlayButtons)
{
    RecordingControls controls;
    MacStatusBarChannels app(&controls);
    app.registerStatusBarHandler();
    StatusBarLyricsController host;
    host.setUpChannel();
    TrayFace tray(host, {[] { return false; }, [] {}, [] {}, [] {}});

    // This push carries only the list: it fills the tray's menu but creates no strip, unlike
    // showStatusItems.
    wait(app.updateStatusButtons(
        QStringList{u"previous"_qs, u"pause"_qs, u"next"_qs, u"unlove"_qs}));
    EXPECT_EQ(host.statusItem(), nullptr) << "no lyric strip";
    QStringList titles;
    for (QAction *action : tray.menu().actions())
        titles << action->text();
    EXPECT_EQ(
        titles.first(4), QStringList({u"Previous"_qs, u"Pause"_qs, u"Next"_qs, u"Unlove"_qs}));
    // Index 1 is "Pause". The press travels from the tray over the channel to the app's controls,
    // so its arrival is awaited.
    tray.menu().actions().at(1)->trigger();
    EXPECT_TRUE(
        spinUntil([&controls] { return controls.calls == QStringList{u"playOrPause"_qs}; }));
    // Cleared for the same reason as in the test above: the handler must not outlast the app end
    // and its controls.
    MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName))
        .setHandler(MethodChannel::Side::app, {});
}

TEST(DesktopHost, TrayClickAndAppButtonToggleTheWindow)
{
    // Declared before the host, whose callback returns its address, so the window is destroyed
    // last.
    QQuickWindow window;
    int quits = 0;
    DesktopHost host({[&window]() -> QWindow * { return &window; }, [&quits] { ++quits; }});
    // Xvfb and offscreen have no status area: nothing but the strip keeps the program alive.
    EXPECT_EQ(host.keepsRunningWithoutWindow(), host.tray().isShown());

    // One handler does both: the first click finds the window hidden and shows it, the second
    // finds it visible and hides it.
    host.tray().onTrayIconMouseDown();
    EXPECT_TRUE(window.isVisible());
    host.tray().onTrayIconMouseDown();
    EXPECT_FALSE(window.isVisible());

    // The strip's app button: a hidden window comes to the front.
    host.statusBar().showStatusItems(std::nullopt, std::nullopt);
    // A shown strip is enough to keep the program running, whether or not a tray icon could be
    // placed.
    EXPECT_TRUE(host.keepsRunningWithoutWindow());
    host.statusBar().statusBarView()->pressAppButton();
    EXPECT_TRUE(window.isVisible());
    // "Quit" is the last entry whatever the number of buttons, so constLast() finds it without an
    // index.
    host.tray().menu().actions().constLast()->trigger();
    EXPECT_EQ(quits, 1);
}
