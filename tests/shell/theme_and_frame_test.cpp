/*
 * Checks how stored settings become the look and the size of the window. Theme settings turn into
 * a seed colour and a mode, and frame settings into a window size that is applied and logged. The
 * size choice is also tested alone, with made-up screens, so those results don't depend on the
 * display of the machine.
 */
#include "shell/theme_state.h"
#include "shell/window_frame.h"

#include "core/settings/settings_groups.h"
#include "service/settings/service_settings_groups.h"
#include "support/log_capture.h"

#include <QWindow>

#include <gtest/gtest.h>

TEST(ThemeState, SeedColourAndModeFromTheThemeSettings)
{
    struct Case
    {
        ThemeType type;
        // Without a stored colour the built-in seed is expected; a stored one replaces it.
        std::optional<qint64> primary;
        ThemeState expected;
    };
    const Case cases[] = {
        {ThemeType::defaultTheme, std::nullopt, {0xFF013C6B, ThemeMode::dark}},
        {ThemeType::darkTheme, std::nullopt, {0xFF013C6B, ThemeMode::dark}},
        {ThemeType::lightTheme, std::nullopt, {0xFF013C6B, ThemeMode::light}},
        {ThemeType::systemTheme, 0xFF112233, {0xFF112233, ThemeMode::system}},
    };
    for (const Case &c : cases) {
        ThemeSettings theme;
        theme.themeType = c.type;
        theme.primaryColor = c.primary;
        EXPECT_EQ(createThemeState(theme), c.expected) << int(c.type);
    }
}

TEST(WindowFrame, RestoresTheStoredSizeOrTheDefault)
{
    LogCapture log(LogLevel::info);
    QWindow window;
    // Starts in full screen to show that restoring leaves that state.
    window.showFullScreen();
    restoreWindowFrame(&window, WindowFrameSettings{});
    EXPECT_EQ(window.size(), QSize(1000, 600));
    EXPECT_FALSE(window.windowStates() & Qt::WindowFullScreen);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(log.contains("[Global] 恢复窗口信息：width:1000.0,height:600.0"));

    WindowFrameSettings stored;
    stored.width = 1280.5;
    stored.height = 720.0;
    restoreWindowFrame(&window, stored);
    // The log keeps the stored fraction, while the window gets 1281 for 1280.5.
    EXPECT_TRUE(log.contains("[Global] 恢复窗口信息：width:1280.5,height:720.0"));
    EXPECT_EQ(window.size(), QSize(1281, 720)) << "a fractional size rounds to whole pixels";
}

// A size that is too large is replaced as a whole, not clipped: 2560 exceeds 1920, so 1000x600 is
// used. An exact fit counts as fitting. The stored size stays when the screen is empty or too
// small for the default, as 800 is below 1000.
TEST(WindowFrame, AStoredSizeThatDoesNotFitTheScreenFallsBackToTheDefault)
{
    struct Case
    {
        QSizeF stored;
        QRect screen;
        QSize expected;
    };
    const Case cases[] = {
        {{1200, 800}, {0, 0, 1920, 1080}, {1200, 800}},
        {{2560, 1400}, {0, 0, 1920, 1080}, {1000, 600}}, // saved on a screen that is gone
        {{1920, 1080}, {0, 0, 1920, 1080}, {1920, 1080}},
        {{1200, 800}, {}, {1200, 800}}, // no screen known
        {{1200, 800}, {0, 0, 800, 600}, {1200, 800}}, // not even the default fits
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittedWindowSize(c.stored, c.screen), c.expected) << c.stored.width();
}
