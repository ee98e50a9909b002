// The theme and custom background pages loaded for real (offscreen) with their controllers, on
// a real preferences file; the follow-system theme asks a stand-in desktop portal on a private
// D-Bus session. Any QML warning fails.
#include "core/event_bus/app_event_bus.h"
#include "core/i18n/app_locale.h"
#include "core/image/color_palette.h"
#include "pages/settings/lyric_style_controller.h"
#include "pages/settings/theme_settings_controller.h"
#include "service/settings/app_settings.h"
#include "shell/appearance_changed_event.h"
#include "shell/background/custom_background.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme/portal_color_scheme.h"
#include "shell/theme/portal_color_scheme_watch.h"
#include "shell/theme/theme_colors.h"
#include "shell/theme_changed_notice.h"
#include "store/cache/custom_cache_manager.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/portal_stand_in.h"
#include "support/private_session_bus.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <vector>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Asks one connection in turn with no portal, with a portal giving each answer, and finally
// through a connection that was never opened. Failure and unknown answers both end as
// `noPreference`, so callers need no error path of their own.
TEST(PortalColorScheme, TheDesktopPortalSaysDarkOrLightAndNoPortalMeansLight)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection app = bus.connect(QStringLiteral("asking"));
    EXPECT_EQ(portalColorScheme(app), PortalColorScheme::noPreference) << "no portal yet";
    {
        PortalThread portal(bus);
        ASSERT_TRUE(portal.registered());
        // Only the unsigned numbers 1 and 2 carry a choice. Zero, a number outside the known range
        // such as 7, and a value of the wrong type such as the text "dark" all count as no
        // preference.
        const struct
        {
            QVariant answer;
            PortalColorScheme expected;
        } cases[] = {
            {QVariant(uint(1)), PortalColorScheme::preferDark},
            {QVariant(uint(2)), PortalColorScheme::preferLight},
            {QVariant(uint(0)), PortalColorScheme::noPreference},
            {QVariant(uint(7)), PortalColorScheme::noPreference},
            {QVariant(QStringLiteral("dark")), PortalColorScheme::noPreference},
        };
        for (const auto &c : cases) {
            portal.answer(c.answer);
            EXPECT_EQ(portalColorScheme(app), c.expected) << c.answer.toString().toStdString();
        }
    }
    // Named connections are kept by Qt for the whole process, so this one is dropped by its name
    // once the questions are over.
    QDBusConnection::disconnectFromBus(QStringLiteral("asking"));
    EXPECT_EQ(portalColorScheme(QDBusConnection(QStringLiteral("none"))),
        PortalColorScheme::noPreference);
    // The follow-system theme takes the portal's side; without one it is light.
    ThemeSettings theme;
    theme.themeType = ThemeType::systemTheme;
    // The second argument says whether the desktop prefers dark. As it is a plain yes or no, a
    // preference for light and no preference at all give the same light scheme.
    EXPECT_EQ(schemeForSettings(theme, false).brightness, Brightness::light);
    EXPECT_EQ(schemeForSettings(theme, true).brightness, Brightness::dark);
}

// The desktop switching dark and light while the app runs: each colour-scheme change of the
// portal's SettingChanged reaches the watch; other settings leave it alone.
TEST(PortalColorScheme, TheWatchFollowsTheDesktopsChanges)
{
    // The portal is registered before the watch is made, and the watch ends with its block, before
    // the connection it listens on is closed by name.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    PortalThread portal(bus);
    ASSERT_TRUE(portal.registered());
    {
        PortalColorSchemeWatch watch(bus.connect(QStringLiteral("watching")));
        ASSERT_TRUE(watch.watching());
        QSignalSpy changed(&watch, &PortalColorSchemeWatch::changed);
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        const QString scheme = QStringLiteral("color-scheme");
        ASSERT_TRUE(portal.change(appearance, scheme, uint(1)));
        ASSERT_TRUE(spinUntil([&] { return changed.size() == 1; }));
        EXPECT_EQ(watch.scheme(), PortalColorScheme::preferDark);
        // Another key, another namespace: not the colour scheme. The signals arrive in order,
        // so the next change is seen after them.
        portal.change(appearance, QStringLiteral("contrast"), uint(1));
        // The right key under the wrong namespace, so a watch that compared the key alone would
        // count this change.
        portal.change(QStringLiteral("org.gnome.desktop.interface"), scheme, uint(2));
        portal.change(appearance, scheme, uint(2));
        // Waits for at least two and then checks for exactly two, so an extra signal shows up as a
        // wrong count and not as a wait that never ends.
        ASSERT_TRUE(spinUntil([&] { return changed.size() >= 2; }));
        EXPECT_EQ(changed.size(), 2);
        EXPECT_EQ(watch.scheme(), PortalColorScheme::preferLight);
        // A value that is none of the three: no preference.
        portal.change(appearance, scheme, QStringLiteral("dark"));
        // An unreadable value is still a change: the scheme goes from light to no preference, so
        // `changed` fires a third time.
        ASSERT_TRUE(spinUntil([&] { return changed.size() == 3; }));
        EXPECT_EQ(watch.scheme(), PortalColorScheme::noPreference);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("watching"));
    // Without a bus there is nothing to follow.
    EXPECT_FALSE(PortalColorSchemeWatch(QDBusConnection(QStringLiteral("none"))).watching());
}

// The pages run on a real settings file and the application's event bus. A choice made in a page's
// menu goes through its controller into the settings and the file, then out as a
// `ThemeChangedNotice`; the fixture records that notice and recolours the shared `Theme`, which
// the tests read back.
class AppearancePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installAppTranslation(QStringLiteral("en"));
        // The app recolours on the theme page's notices, as the root view does.
        m_recolour = appEventBus().on<ThemeChangedNotice>(
            &m_context, [this](const ThemeChangedNotice &notice) {
                // Recorded as well as applied, so the tests can check both what was announced and
                // the colours that came of it.
                notices.push_back(notice.state);
                applyAppThemeState(notice.state);
            });
        // Applies the stored theme once by hand, because no notice has been sent yet. The tests
        // therefore start from the default dark colours with an empty `notices`.
        applyAppTheme();
    }
    void TearDown() override { installAppTranslation(QStringLiteral("en")); }

    AppSettings &app() { return parts.settings(); }
    // Reads the preferences file through a `QSettings` of its own, so it shows what was really
    // written and not what the settings object holds. The theme is one JSON text under a single
    // key; if that is missing or cannot be parsed, the result is an empty object and every lookup
    // gives its default.
    QJsonObject stored()
    {
        QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        return QJsonDocument::fromJson(
            file.value(QStringLiteral("theme_settings")).toString().toUtf8())
            .object();
    }
    QQuickItem *show(QmlHarness &qml, const QString &page)
    {
        return qml.showFilling(
            QStringLiteral("qrc:/Tonvale/Pages/qml/settings/") + page + QStringLiteral(".qml"));
    }
    // Emits the menu's own signal as if the user had picked an entry, without opening the menu. An
    // empty `QVariant` stands for closing it without a pick.
    static void choose(QQuickItem *menu, const QVariant &value)
    {
        QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, value));
    }
    // Turns the loop until the palette work off the GUI thread is over and `done` (what the
    // delivered notices change) holds.
    static bool settle(ThemeSettingsController *controller, const std::function<bool()> &done)
    {
        // The controller is tested first, so a null one makes the wait run out and return false.
        // `busy` is tested beside `done` because the notice that changes the colours may be
        // delivered at another time than the work ends.
        return spinUntil([&] { return controller && !controller->busy() && done(); });
    }

    // Comes first because `parts` and `caches` are built from paths inside it; members are
    // destroyed in reverse order, so the folder outlives both.
    TempDir dir;
    SettingsParts parts{
        dir.filePath(QStringLiteral("preferences.ini")), dir.filePath(QStringLiteral("secrets"))};
    Registered<Theme> theme{nullptr};
    Registered<Router> router{nullptr};
    Registered<DialogHost> dialogs{nullptr};
    Registered<CustomCacheManager> caches{
        CustomCacheManager::Locations{
            dir.filePath(QStringLiteral("cache")), dir.filePath(QStringLiteral("support"))},
        &Clock::system(), std::make_unique<ManualTimer>()};
    // Declared before the subscription that uses it, and so destroyed after it.
    QObject m_context;
    EventSubscription m_recolour;
    // In order of arrival. Tests compare the whole list or its size, so a notice sent twice is
    // noticed too.
    std::vector<ThemeState> notices;
};

} // namespace

TEST_F(AppearancePagesTest, PagesLoadInEveryLanguageWithoutWarnings)
{
    for (const char *language : {"en", "zhCn", "zhHant", "es"}) {
        installAppTranslation(QString::fromLatin1(language));
        // Three pages in four languages make twelve loads, each with a new harness, so a warning
        // can be traced to one page in one language.
        for (const QString &name : {QStringLiteral("ThemeSettingsPage"),
                 QStringLiteral("CustomBackgroundPage"), QStringLiteral("LyricStylePage")}) {
            QmlHarness qml;
            QQuickItem *page = show(qml, name);
            ASSERT_NE(page, nullptr) << name.toStdString() << qml.warningText().toStdString();
            QTest::qWait(50); // only for the picture (no check reads it)
            qml.screenshot(name + QLatin1Char('_') + QString::fromLatin1(language));
            EXPECT_TRUE(qml.warnings.isEmpty())
                << name.toStdString() << ": " << qml.warningText().toStdString();
            delete page;
        }
    }
}

// Drives the page's menus and follows each choice to the file, the notice, the colours and the
// menu's text. Halfway the settings are renewed and loaded from the file, while the page stays
// open and goes on working with the new ones.
TEST_F(AppearancePagesTest, ThemeTypeAndPrimaryColourRecolourAtOnceAndAfterARestart)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("ThemeSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->findChild<ThemeSettingsController *>();
    ASSERT_NE(controller, nullptr);
    QQuickItem *typeMenu = findItem(page, QStringLiteral("themeTypeMenu"));
    QQuickItem *colourMenu = findItem(page, QStringLiteral("primaryColorMenu"));
    QQuickItem *backgroundRow = findItem(page, QStringLiteral("customBackgroundRow"));
    EXPECT_TRUE(Theme::currentSlot()->dark());
    // The custom background belongs to the default theme: its row is visible now and goes away
    // once the light theme is chosen.
    EXPECT_TRUE(backgroundRow->isVisible());

    choose(typeMenu, 1); // light
    EXPECT_TRUE(settle(controller, [&] { return !notices.empty(); }));
    EXPECT_EQ(notices, (std::vector<ThemeState>{{ThemeState::defaultSeedColor, ThemeMode::light}}));
    EXPECT_EQ(stored().value("themeType").toInt(), 1);
    EXPECT_FALSE(Theme::currentSlot()->dark());
    EXPECT_FALSE(backgroundRow->isVisible());
    EXPECT_EQ(typeMenu->property("displayText").toString(), QStringLiteral("Light Theme"));

    // The primary colour of the light theme with the default seed. It is kept because going back
    // to "Default" at the end must give exactly this colour again.
    const QColor before = Theme::currentSlot()->primary();
    // Passed as a double because that is how the menu hands over its values. 0xFFF44336 is
    // 4294198070, too large for a signed 32-bit integer, but a double holds it exactly.
    choose(colourMenu, double(0xFFF44336)); // red
    EXPECT_TRUE(settle(controller, [&] { return Theme::currentSlot()->primary() != before; }));
    EXPECT_EQ(stored().value("primaryColor").toVariant().toLongLong(), qint64(0xFFF44336));
    EXPECT_EQ(colourMenu->property("displayText").toString(), QStringLiteral("Red"));
    EXPECT_NE(Theme::currentSlot()->primary(), before);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], (ThemeState{0xFFF44336, ThemeMode::light}));
    choose(colourMenu, QVariant()); // closed without a pick
    EXPECT_EQ(app().theme.primaryColor, qint64(0xFFF44336));
    EXPECT_EQ(notices.size(), 2u);

    AppSettings &again = parts.renewSettings();
    wait(again.loadAll());
    EXPECT_EQ(again.theme.themeType, ThemeType::lightTheme);
    EXPECT_EQ(again.theme.primaryColor, qint64(0xFFF44336));

    // The menu's value for "Default" is -1, as no colour has that number. The settings do not
    // store it; they hold no colour at all instead.
    choose(colourMenu, -1.0); // "Default"
    EXPECT_TRUE(settle(controller,
        [&] { return !again.theme.primaryColor.has_value() && notices.size() >= 3; }));
    EXPECT_EQ(again.theme.primaryColor, std::nullopt);
    // Exactly three also shows that closing the menu without a pick sent nothing, even if its
    // notice had been delivered late.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2], (ThemeState{ThemeState::defaultSeedColor, ThemeMode::light}));
    EXPECT_EQ(Theme::currentSlot()->primary(), before);
    EXPECT_EQ(colourMenu->property("displayText").toString(), QStringLiteral("Default"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(AppearancePagesTest, AColourNotOfThePaletteStaysStoredAndShowsDefault)
{
    app().theme.primaryColor = 0xFF123456;
    ThemeSettingsController controller;
    // The menu falls back to "Default" for a colour it does not list, while the settings keep the
    // real one; showing the page must not overwrite it.
    EXPECT_EQ(controller.primaryColor(), -1.0);
    controller.choosePrimaryColor(double(0xFF654321)); // not offered: ignored
    EXPECT_EQ(app().theme.primaryColor, qint64(0xFF123456));
}

// Choosing the default theme reads a colour from the background picture away from the GUI thread,
// with a time limit. Each case checks the colour that ends up in the settings; in every one the
// theme type must be stored and applied, whether or not a palette came.
TEST_F(AppearancePagesTest, TheDefaultThemeTakesItsColourFromTheBackgroundPalette)
{
    const QString folder = dir.filePath(QStringLiteral("bg"));
    QDir().mkpath(folder);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(0x3A, 0x44, 0x52));
    const QString good = QDir(folder).filePath(QStringLiteral("origin_bg_1.jpg"));
    ASSERT_TRUE(picture.save(good, "JPEG"));
    const QString broken = QDir(folder).filePath(QStringLiteral("origin_bg_2.jpg"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // JPEG does not keep colours exactly, so the expected colour is taken from the saved file's
    // palette and not from the fill colour above.
    const std::optional<ColorPalette> palette = ColorPalette::fromFile(good);
    ASSERT_TRUE(palette && palette->firstSwatchColour());
    // Dropping the first three characters turns a "qrc:/" address into the ":/" path that Qt's
    // file classes open.
    const std::optional<ColorPalette> builtIn
        = ColorPalette::fromFile(QString::fromLatin1(kDefaultBackgroundSource).mid(3));
    ASSERT_TRUE(builtIn);

    // An empty `background` means the built-in picture. An empty `expected` means that no colour
    // is left in the settings, which holds if the built-in picture's palette has no swatch.
    const struct
    {
        std::optional<QString> background;
        std::optional<qint64> expected;
        bool timesOut = false;
    } cases[] = {
        {good, qint64(*palette->firstSwatchColour())},
        {std::nullopt,
            builtIn->firstSwatchColour()
                ? std::optional<qint64>(qint64(*builtIn->firstSwatchColour()))
                : std::nullopt},
        // No palette: the colour stays, and the type is still stored and applied.
        {broken, qint64(0xFF2196F3)},
        // The palette is not there within 15 s: the same.
        {good, qint64(0xFF2196F3), true},
    };
    for (const auto &c : cases) {
        // Every round starts again from the light theme and the same blue, so neither the type nor
        // a colour left by the round before can pass for a result.
        app().theme.themeType = ThemeType::lightTheme;
        app().theme.primaryColor = 0xFF2196F3;
        app().theme.customBackground = c.background;
        // Stands in for the real time limit, which lets the last case run out of its 15 seconds
        // without waiting for them.
        ManualClock limits;
        ThemeSettingsController controller(limits.factory());
        QCoro::Task<void> choosing = controller.setThemeType(ThemeType::defaultTheme);
        // The task runs as far as its first wait when it is called, so the time limit has already
        // been started here, before anything waits for the task.
        ASSERT_EQ(limits.started.size(), 1u);
        EXPECT_EQ(limits.started[0]->delayMs(), 15000);
        if (c.timesOut)
            limits.fireAll(); // before the worker thread could answer
        wait(std::move(choosing));
        // The colours follow the notice the choice sends.
        spinUntil([&] {
            return !controller.busy() && app().theme.primaryColor == c.expected
                && Theme::currentSlot()->dark();
        });
        EXPECT_EQ(app().theme.primaryColor, c.expected)
            << c.background.value_or("none").toStdString();
        EXPECT_EQ(stored().value("themeType").toInt(), 0);
        EXPECT_FALSE(controller.busy());
        EXPECT_TRUE(Theme::currentSlot()->dark());
    }
}

TEST_F(AppearancePagesTest, CoverStyleAndBatterySaveAreStoredAndAnnounced)
{
    QObject context;
    int announced = 0;
    // The returned subscription is kept in a variable so that it lasts until the end of the test.
    auto listening = appEventBus().on<AppearanceChangedEvent>(
        &context, [&](const AppearanceChangedEvent &) { ++announced; });
    ThemeSettingsController controller;
    // Four calls but only two announcements are expected. The last one passes no value, as when
    // the menu is closed without a pick, and must leave the stored cover style at 1.
    controller.chooseCoverStyle(1);
    controller.setPowerSaveMode(false);
    controller.setShowSettingIcon(true);
    controller.chooseCoverStyle(QVariant());
    // Every notice is queued before the bus delivers the first, and delivered in one turn.
    spinUntil([&] { return announced >= 2; });
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(stored().value("albumCoverStyle").toInt(), 1);
    // The default of true is what a missing key would give, so the check passes only if false was
    // really written.
    EXPECT_FALSE(stored().value("powerSaveMode").toBool(true));
    EXPECT_TRUE(app().theme.showSettingIcon.value());
}

TEST_F(AppearancePagesTest, TheLyricStyleIsStoredAtOnceAndShownInThePreview)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("LyricStylePage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *colourMenu = findItem(page, QStringLiteral("lyricColorMenu"));
    QQuickItem *sizeMenu = findItem(page, QStringLiteral("lyricSizeMenu"));
    QQuickItem *alignMenu = findItem(page, QStringLiteral("lyricAlignmentMenu"));
    auto *controller = page->findChild<LyricStyleController *>();
    ASSERT_TRUE(colourMenu && sizeMenu && alignMenu && controller);
    EXPECT_EQ(colourMenu->property("displayText").toString(), QStringLiteral("Follow Theme"));
    EXPECT_EQ(controller->previewColor(), QColor(Qt::white));

    std::optional<qint64> heard;
    // The callback writes to a local variable, while the settings live on in the fixture. The
    // returned number is needed to take the listener off again before that variable is gone.
    const int listening = app().theme.playingLyricColor.addListener(
        [&](const std::optional<qint64> &colour) { heard = colour; });
    choose(colourMenu, double(0xFF2196F3));
    choose(sizeMenu, 24.0);
    choose(alignMenu, false);
    // Comes after the real pick, so the size must still be 24 in the file and "Large" in the menu.
    choose(sizeMenu, QVariant()); // closed without a pick
    // No turn of the event loop comes before this check: listeners are called while the choice is
    // being made, unlike the theme notices, which arrive through the bus.
    EXPECT_EQ(heard, qint64(0xFF2196F3)) << "the lyric views are told at once";
    app().theme.playingLyricColor.removeListener(listening);
    EXPECT_EQ(stored().value("playingLyricColor").toVariant().toLongLong(), qint64(0xFF2196F3));
    EXPECT_EQ(stored().value("playingLyricTextSize").toDouble(), 24.0);
    EXPECT_FALSE(stored().value("playingLyricCenter").toBool(true));
    EXPECT_EQ(sizeMenu->property("displayText").toString(), QStringLiteral("Large"));
    EXPECT_EQ(alignMenu->property("displayText").toString(), QStringLiteral("Left"));

    // A colour not of the menu shows "Follow Theme" and still colours the preview.
    app().theme.playingLyricColor.setValue(qint64(0xFF102030));
    LyricStyleController other;
    // The menu value and the preview part ways here: -1 is what the menu shows for an unlisted
    // colour, while the preview takes the stored colour itself, alpha FF with red 10, green 20 and
    // blue 30.
    EXPECT_EQ(other.lyricColor(), -1.0);
    EXPECT_EQ(other.previewColor(), QColor::fromRgba(0xFF102030));
    // The sample's fourth line is the current one.
    const QVariantList lines = other.sampleLines();
    ASSERT_EQ(lines.size(), 6);
    // Positions count from 0, so the fourth line is at 3. The line before it is checked as well,
    // since marking every line as current would otherwise pass.
    EXPECT_TRUE(lines[3].toMap().value("current").toBool());
    EXPECT_FALSE(lines[2].toMap().value("current").toBool());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}
