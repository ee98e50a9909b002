// System hotkeys through real X11 grabs: a key press made by xdotool reaches the handler, and a
// key that another X client holds is refused as taken. Runs under Xvfb (see tests/CMakeLists.txt);
// without an X11 display it is skipped.
#include "shell/hotkeys/hotkey_bloc.h"
#include "shell/hotkeys/x11_hotkey_service.h"
#include "support/coro.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool xdotool(const QString &keys)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    // The event loop turns meanwhile, so the press can be read as it comes.
    return spinUntil([&process] { return process.state() == QProcess::NotRunning; }, 10000)
        && process.exitCode() == 0;
}

#define REQUIRE_X11(service)                                                                       \
    if (!(service))                                                                                \
        GTEST_SKIP() << "no X11 display: this test runs under Xvfb";                               \
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())                       \
        GTEST_SKIP() << "xdotool is not installed";

} // namespace

TEST(X11Hotkeys, APressFromXdotoolReachesTheHotkeyUntilItIsUnregistered)
{
    std::unique_ptr<X11HotkeyService> service = X11HotkeyService::create();
    REQUIRE_X11(service);
    int presses = 0;
    wait(service->registerHotkey(
        *defaultSystemHotkey(HotKeyAction::playOrPause), [&presses] { ++presses; }));
    ASSERT_TRUE(xdotool(QStringLiteral("ctrl+alt+space")));
    EXPECT_TRUE(spinUntil([&presses] { return presses == 1; }));
    // Other modifiers are another key.
    ASSERT_TRUE(xdotool(QStringLiteral("ctrl+space")));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(presses, 1);

    wait(service->unregisterHotkey(QStringLiteral("playOrPause")));
    ASSERT_TRUE(xdotool(QStringLiteral("ctrl+alt+space")));
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(presses, 1);
}

TEST(X11Hotkeys, AKeyAnotherProgramGrabbedIsRefusedAsTaken)
{
    std::unique_ptr<X11HotkeyService> service = X11HotkeyService::create();
    REQUIRE_X11(service);
    // Another X client holds Ctrl+Alt+Right.
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 0xff53);
    ASSERT_NE(codes, nullptr);
    xcb_generic_error_t *error = xcb_request_check(other,
        xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    std::free(codes);

    try {
        wait(service->registerHotkey(*defaultSystemHotkey(HotKeyAction::next), [] {}));
        ADD_FAILURE() << "the grab was not refused";
    } catch (const HotkeyError &e) {
        EXPECT_EQ(e.kind(), HotkeyError::Kind::taken);
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(other);
    // Once the other program is gone (the server notices a moment later) the key is free.
    EXPECT_TRUE(spinUntil([&service] {
        try {
            wait(service->registerHotkey(*defaultSystemHotkey(HotKeyAction::next), [] {}));
            return true;
        } catch (const HotkeyError &) {
            return false;
        }
    }));
}

// The whole path of a system hotkey: the grab, the state machine, the action.
TEST(X11Hotkeys, TheStoredHotkeyRunsItsActionThroughTheStateMachine)
{
    std::unique_ptr<X11HotkeyService> service = X11HotkeyService::create();
    REQUIRE_X11(service);
    HotkeyBloc::Environment env;
    env.service = service.get();
    env.storedActions = [] { return QList<HotKeyAction>{HotKeyAction::playOrPause}; };
    HotkeyBloc bloc(std::move(env));
    QObject context;
    QList<HotKeyAction> performed;
    bloc.listen(&context, [&performed](const HotkeyState &state) {
        if (const auto *pressed = std::get_if<HotkeyPressed>(&state))
            performed << pressed->lastAction;
    });
    bloc.add(RegisterSystemHotkeyEvent{});
    spinUntil([] { return false; }, 100);
    ASSERT_TRUE(xdotool(QStringLiteral("ctrl+alt+space")));
    ASSERT_TRUE(spinUntil([&performed] { return performed.size() == 1; }));
    ASSERT_TRUE(xdotool(QStringLiteral("ctrl+alt+space")));
    ASSERT_TRUE(spinUntil([&performed] { return performed.size() == 2; }));
    EXPECT_EQ(
        performed, QList<HotKeyAction>({HotKeyAction::playOrPause, HotKeyAction::playOrPause}));
}
