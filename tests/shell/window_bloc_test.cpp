// The window modes on a real window of the offscreen platform: its flags, sizes and mapped
// state after each event (there is no window manager here, so these are what the app asks of
// the window system).
#include "shell/window/window_bloc.h"

#include "core/settings/settings_groups.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The members' order matters on teardown: they are destroyed in reverse, so the bloc goes first,
// while the window it is attached to and the frame and save counter its environment refers to
// still exist.
class WindowModes : public ::testing::Test
{
protected:
    // May be called again within a test: the new bloc is built before the old one is destroyed,
    // and the stored frame is overwritten first. The window is sized from the bloc and shown
    // before attaching, so the bloc meets a visible window.
    void make(WindowFrameSettings stored = {})
    {
        frame = stored;
        WindowBloc::Environment env;
        env.frame = &frame;
        env.saveFrame = [this] { ++saves; };
        // Ownership of the timer goes to the caller; the raw pointer kept here lets a test fire
        // the debounce by hand instead of waiting.
        env.makeTimer = [this] {
            auto timer = std::make_unique<ManualTimer>();
            debounce = timer.get();
            return timer;
        };
        bloc = std::make_unique<WindowBloc>(env);
        window.resize(bloc->width(), bloc->height());
        window.show();
        bloc->attach(&window);
    }
    // The user (or the window system) resizes the window; the size notices arrive as events.
    void userResizes(QSize size)
    {
        // The order counts: the size notice has to be delivered before the timer fires, or there
        // would be nothing to save yet. Needs make() first, since the timer is used without a null
        // check.
        window.resize(size);
        QCoreApplication::processEvents();
        debounce->fire();
    }
    // Like userResizes() without a resize, for mode changes; it also copes with no timer having
    // been made.
    void settle()
    {
        QCoreApplication::processEvents();
        if (debounce)
            debounce->fire();
    }
    // True only when both flags are set at once.
    bool miniFlags() const
    {
        return window.flags().testFlag(Qt::FramelessWindowHint)
            && window.flags().testFlag(Qt::WindowStaysOnTopHint);
    }

    LogCapture log{LogLevel::debug};
    WindowFrameSettings frame;
    int saves = 0;
    ManualTimer *debounce = nullptr;
    QWindow window;
    std::unique_ptr<WindowBloc> bloc;
};

// Each missing side takes its own default, 1000 for the width and 600 for the height: a stored
// width of 1200 without a height gives 1200 x 600, not 1000 x 600.
TEST_F(WindowModes, MissingStoredSizesFallBackOneByOne)
{
    struct Case
    {
        std::optional<double> width, height;
        QSizeF expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {1000, 600}},
        {1200.0, std::nullopt, {1200, 600}},
        {std::nullopt, 700.0, {1000, 700}},
        {1300.0, 900.0, {1300, 900}},
    };
    for (const Case &c : cases) {
        WindowFrameSettings stored;
        stored.width = c.width;
        stored.height = c.height;
        // Both callbacks stay empty and no window is attached, as the bloc is only asked for its
        // size and mode. This local hides the fixture's bloc.
        WindowBloc bloc(WindowBloc::Environment{&stored, {}, {}});
        EXPECT_EQ(QSizeF(bloc.width(), bloc.height()), c.expected);
        EXPECT_FALSE(bloc.isMini());
    }
}

// The size goes from the default 1000 x 600 to 1200 x 800, then to 300 x 50 and back to 1200 x
// 800. One save covers it all, because the mini size must never replace the remembered one.
TEST_F(WindowModes, GoingMiniAndBackBringsBackTheResizedWindow)
{
    make();
    EXPECT_EQ(window.title(), QStringLiteral("Tonvale"));
    userResizes(QSize(1200, 800));
    EXPECT_EQ(frame.width, 1200.0);
    EXPECT_EQ(frame.height, 800.0);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("保存窗口大小：")));

    bloc->enterMiniWindow();
    settle();
    EXPECT_TRUE(bloc->isMini());
    EXPECT_EQ(window.size(), QSize(300, 50));
    EXPECT_EQ(window.minimumSize(), QSize(300, 50));
    EXPECT_EQ(window.maximumSize(), QSize(300, 50)) << "the mini window is not resizable";
    EXPECT_TRUE(miniFlags());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("切换到迷你窗口")));
    // The mini form's own size notice changed nothing that is remembered.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(bloc->width(), 1200);

    bloc->restoreWindow();
    settle();
    EXPECT_FALSE(bloc->isMini());
    EXPECT_EQ(window.size(), QSize(1200, 800));
    EXPECT_EQ(window.minimumSize(), QSize(1000, 600));
    // Stands for "no upper limit": a maximum of 300 left over from the mini form would fail here.
    EXPECT_GT(window.maximumSize().width(), 10000);
    EXPECT_FALSE(miniFlags());
    EXPECT_EQ(frame.width, 1200.0);
    EXPECT_EQ(frame.height, 800.0);
    EXPECT_TRUE(log.contains(QStringLiteral("恢复窗口大小")));
}

TEST_F(WindowModes, OnlyTheMiniFlagMakesANewState)
{
    // Equality looks at the mini flag alone, so whoever needs the current size has to ask the bloc
    // and not wait for stateChanged.
    EXPECT_EQ((WindowState{1000, 600, false}), (WindowState{1200, 800, false}));
    EXPECT_NE((WindowState{1000, 600, false}), (WindowState{1000, 600, true}));

    make();
    int states = 0;
    QObject::connect(bloc.get(), &WindowBloc::stateChanged, [&states] { ++states; });
    userResizes(QSize(1200, 800));
    EXPECT_EQ(states, 0) << "a size change alone emits no new window state";
    EXPECT_EQ(bloc->width(), 1200) << "yet the size is remembered";
    bloc->enterMiniWindow();
    settle();
    EXPECT_EQ(states, 1);
    bloc->restoreWindow();
    settle();
    EXPECT_EQ(states, 2);
    EXPECT_EQ(window.size(), QSize(1200, 800));
}

TEST_F(WindowModes, ResizingTheMiniWindowRemembersNothing)
{
    make({1100.0, 700.0});
    bloc->enterMiniWindow();
    settle();
    // Counted once the window is mini, so that only the resize that follows is judged.
    const int before = saves;
    window.resize(QSize(1400, 900)); // a size notice while mini
    settle();
    EXPECT_EQ(saves, before);
    EXPECT_EQ(frame.width, 1100.0);
    EXPECT_EQ(bloc->width(), 1100);
}

// Here the mode is already normal when 300 x 50 arrives, so the mode cannot tell that the notice
// is stale; the remembered width must stay 1200 all the same.
TEST_F(WindowModes, ALateNoticeOfTheMiniSizeIsNoNormalSize)
{
    make({1200.0, 800.0});
    bloc->enterMiniWindow();
    settle();
    bloc->restoreWindow();
    // The window system confirms the mini size only now, after the mode went back.
    window.resize(QSize(300, 50));
    settle();
    EXPECT_EQ(frame.width, 1200.0);
    EXPECT_EQ(frame.height, 800.0);
    EXPECT_EQ(bloc->width(), 1200);
}

TEST_F(WindowModes, ClosingHidesTheWindowAndShowingItBringsTheNormalForm)
{
    make({1200.0, 800.0});
    bloc->enterMiniWindow();
    settle();
    bloc->closeWindow();
    settle();
    EXPECT_FALSE(window.isVisible());
    // The mode goes back while the window is hidden, not first when it is shown again.
    EXPECT_FALSE(bloc->isMini());
    EXPECT_TRUE(log.contains(QStringLiteral("关闭窗口")));
    // No settle() follows, so size and flags must be in place when the call returns.
    bloc->showAndRaise();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(1200, 800));
    EXPECT_FALSE(miniFlags());
}

TEST_F(WindowModes, TheCloseButtonOnlyHidesTheWindow)
{
    make();
    int hidden = 0;
    QObject::connect(bloc.get(), &WindowBloc::hidden, [&hidden] { ++hidden; });
    // QWindow::close() returns false when the close event is ignored; the window is hidden by the
    // bloc instead, which signals it once.
    EXPECT_FALSE(window.close()) << "the close request is refused";
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(hidden, 1);
    bloc->showAndRaise();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowModes, WithoutAStatusAreaClosingQuitsInsteadOfHiding)
{
    struct Case
    {
        bool statusArea;
        bool quits;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.statusArea ? "status area" : "none");
        make();
        int quits = 0;
        int hidden = 0;
        QObject::connect(bloc.get(), &WindowBloc::hidden, [&hidden] { ++hidden; });
        // The first callback answers whether a status area exists, the second ends the app.
        // Without an area, the two closes below make quits 1 and then 2, and the window stays
        // visible throughout.
        bloc->setQuitWithoutStatusArea([&c] { return c.statusArea; }, [&quits] { ++quits; });
        EXPECT_FALSE(window.close()) << "the close request is refused either way";
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(window.isVisible(), c.quits) << "the window stays while the app ends";
        EXPECT_EQ(hidden, c.quits ? 0 : 1);
        // Brings a hidden window back, so the second close starts from a visible window in both
        // cases.
        bloc->showAndRaise();
        bloc->closeWindow(); // the mini window's close button, the close hotkey
        EXPECT_EQ(quits, c.quits ? 2 : 0);
        EXPECT_EQ(window.isVisible(), c.quits);
    }
}

TEST_F(WindowModes, EnteringTheMiniWindowLeavesFullScreenFirst)
{
    make();
    window.showFullScreen();
    // Lets the full-screen change arrive before the mode switch, which must then clear that state
    // to reach exactly 300 x 50.
    QCoreApplication::processEvents();
    bloc->enterMiniWindow();
    settle();
    EXPECT_FALSE(window.windowStates().testFlag(Qt::WindowFullScreen));
    EXPECT_EQ(window.size(), QSize(300, 50));
}

TEST_F(WindowModes, ABurstOfSizeNoticesIsSavedOnce)
{
    make();
    // Plain resizes instead of userResizes(), which would fire the timer after each one. Three
    // notices and one firing leave one save, with the last size.
    window.resize(QSize(1100, 700));
    window.resize(QSize(1150, 720));
    window.resize(QSize(1210, 810));
    QCoreApplication::processEvents();
    debounce->fire();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(frame.width, 1210.0);
    EXPECT_EQ(frame.height, 810.0);
}

} // namespace
