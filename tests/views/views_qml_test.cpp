/*
 * Loads views and pages from QML into a test window and checks what they draw, how they react and
 * what they leave behind. Each test builds a QmlHarness, gets an item from QML, acts on it through
 * properties, invoked methods or events, and reads the outcome from properties, C++ objects or a
 * grabbed image. The harness gathers QML warnings, and apart from the arrow key test each one
 * requires that list to be empty, so a broken binding fails a test whose other checks pass.
 * ViewsQml supplies the settings and the theme.
 */
#include "playback/mobile_data_prompt.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/qml_engine.h"
#include "shell/theme.h"
#include "shell/theme/color_scheme.h"
#include "shell/theme/theme_colors.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/fake_audio_player.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "views/controls/output_device_picker.h"
#include "views/controls/search_field_controller.h"
#include "views/controls/transport_controller.h"
#include "views/covers/cover_image_controller.h"
#include "views/dialog_host.h"
#include "views/marquee/marquee_controller.h"
#include "views/menus/context_menu.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The gallery is read from the source tree, by a path fixed when the tests are built, while the
// application's own views below come from qrc.
QString galleryUrl()
{
    return QUrl::fromLocalFile(QStringLiteral(TONVALE_TEST_SOURCE_DIR "/views/qml/Gallery.qml"))
        .toString();
}

// Press and release one key in the window (QTest's keyboard helpers assume a QApplication
// whenever Qt Widgets is linked).
void tapKey(QQuickWindow &window, Qt::Key key)
{
    // sendEvent delivers before it returns and does not take ownership, so the events can live on
    // the stack and a caller can read the effect of the key on its next line.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
}

bool offscreen()
{
    return QGuiApplication::platformName() == u"offscreen";
}

// A snapshot of the live controllers: the default initialisers run whenever a Counts is made, so
// writing Counts{} counts again at that moment. Comparing two snapshots shows whether anything
// made between them is still alive.
struct Counts
{
    int marquees = MarqueeController::liveCount();
    int searchFields = SearchFieldController::liveCount();
    int covers = CoverImageController::liveCount();
    int menus = ContextMenuModel::liveCount();
    int transports = TransportController::liveCount(); // each holds a player subscription
    bool operator==(const Counts &) const = default;
};

class ViewsQml : public ::testing::Test
{
protected:
    // The colour role test passes the same two arguments to schemeForSettings, so the scheme it
    // expects is the one applied here. Change both together.
    void SetUp() override { applyThemeSettings(*theme, ThemeSettings{}, true); }

    // Declared ahead of the theme, so it is built before it and destroyed after it.
    SettingsParts settings;
    Registered<Theme> theme{nullptr};
};
} // namespace

TEST_F(ViewsQml, TheGalleryShowsEveryViewWithoutWarnings)
{
    QmlHarness qml;
    QQuickItem *gallery = qml.show(galleryUrl());
    ASSERT_NE(gallery, nullptr) << qml.warnings.join(u'\n').toStdString();
    // The menu opens with its six entries.
    auto *region = gallery->property("menuRegion").value<QQuickItem *>();
    ASSERT_NE(region, nullptr);
    QVariant opened;
    // The QML function takes and returns QVariants. The ASSERT only shows that the call was made;
    // whether the menu agreed to open comes back in `opened`.
    ASSERT_TRUE(QMetaObject::invokeMethod(region, "open", Q_RETURN_ARG(QVariant, opened),
        Q_ARG(QVariant, 0), Q_ARG(QVariant, region->height())));
    EXPECT_TRUE(opened.toBool());
    const QImage shot = qml.grab();
    ASSERT_FALSE(shot.isNull());
    shot.save(screenshotPath(QStringLiteral("gallery")));
    EXPECT_TRUE(region->property("menuOpen").toBool());
    // The page surface fills the window.
    EXPECT_EQ(QColor(shot.pixel(990, 590)), theme->surface());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete gallery;
}

TEST_F(ViewsQml, OpeningAndClosingTheGalleryAHundredTimesReleasesEveryController)
{
    QmlHarness qml;
    // Taken once the harness stands but before the first gallery, so the final comparison covers
    // just what the galleries created.
    const Counts before;
    for (int i = 0; i < 100; ++i) {
        QQuickItem *gallery = qml.show(galleryUrl());
        ASSERT_NE(gallery, nullptr) << qml.warnings.join(u'\n').toStdString();
        // Shows that the counters react at all: if a gallery never raised the marquee count, the
        // comparison at the end would prove nothing about marquees.
        if (i == 0) {
            EXPECT_GT(MarqueeController::liveCount(), before.marquees);
        }
        auto *search = gallery->property("search").value<QQuickItem *>();
        search->setProperty("text", QStringLiteral("abc")); // a pending search dies with the page
        QMetaObject::invokeMethod(gallery->property("menuRegion").value<QQuickItem *>(), "open");
        QCoreApplication::processEvents();
        delete gallery;
        // processEvents does not dependably carry out deleteLater requests. Sending the
        // DeferredDelete events with a null receiver does so for every object, so no leftovers
        // pile up from round to round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Objects owned by the JavaScript engine go only when it collects garbage, and that can post
    // further deferred deletes. Hence the collection first, then another flush, then the count.
    qml.engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Counts{}, before);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
}

TEST_F(ViewsQml, TheUiTestPageShowsTheThirtyColourRoles)
{
    QmlHarness qml;
    // At 100 pixels a bar, 3000 pixels hold thirty bars, so one grab shows every role without
    // scrolling.
    qml.window.resize(420, 3000);
    QQuickItem *page = qml.show(QStringLiteral("qrc:/Tonvale/Pages/qml/UiTestPage.qml"));
    ASSERT_NE(page, nullptr) << qml.warnings.join(u'\n').toStdString();
    page->setSize(QSizeF(420, 3000));
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("ui_test_page")));
    const ColorScheme scheme = schemeForSettings(ThemeSettings{}, true);
    const auto roles = colorRoles();
    // Role i is sampled halfway down its bar, at y = i * 100 + 50: i = 3 reads y = 350. The
    // colours are compared through rgb(), so alpha plays no part.
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const QString name = QString::fromLatin1(roles[i].name);
        // `value` is a pointer to a ColorScheme member, so this reads the field that belongs to
        // the role.
        quint32 expected = scheme.*(roles[i].value);
        // The two background roles are expected in the surface colours, not in whatever the scheme
        // holds under their own names.
        if (name == u"background")
            expected = scheme.surface;
        if (name == u"onBackground")
            expected = scheme.onSurface;
        // The right end of each bar holds no label.
        EXPECT_EQ(
            QColor(shot.pixel(410, int(i) * 100 + 50)).rgb(), QColor::fromRgba(expected).rgb())
            << roles[i].name;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete page;
}

TEST_F(ViewsQml, ArrowKeysScrollTheUiTestPageByOneBar)
{
    QmlHarness qml;
    QQuickItem *page = qml.show(QStringLiteral("qrc:/Tonvale/Pages/qml/UiTestPage.qml"));
    ASSERT_NE(page, nullptr) << qml.warnings.join(u'\n').toStdString();
    page->setSize(QSizeF(1000, 600));
    qml.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&qml.window));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(&qml.window)); // the list has laid out its rows
    auto *list = page->property("list").value<QQuickItem *>();
    ASSERT_NE(list, nullptr);
    // The keys are sent to the window, which passes them to the item with active focus; without
    // this the list would not get them.
    list->forceActiveFocus();
    // Each press moves the list by one bar of 100 pixels: two downs give contentY 200, and the up
    // after them gives 100.
    tapKey(qml.window, Qt::Key_Down);
    tapKey(qml.window, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 200);
    tapKey(qml.window, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 100);
    tapKey(qml.window, Qt::Key_Left); // left to others
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 100);
    delete page;
}

// Rounded covers and other effects need OpenGL: this runs under Xvfb (see tests/CMakeLists.txt).
TEST_F(ViewsQml, EffectsUnderOpenGl)
{
    // GTEST_SKIP leaves the test body at once, so on the offscreen platform no gallery is built.
    if (offscreen())
        GTEST_SKIP() << "needs an OpenGL window (runs under xvfb-run)";
    QmlHarness qml;
    QQuickItem *gallery = qml.show(galleryUrl());
    ASSERT_NE(gallery, nullptr) << qml.warnings.join(u'\n').toStdString();
    QMetaObject::invokeMethod(gallery->property("menuRegion").value<QQuickItem *>(), "open",
        Q_ARG(QVariant, 0), Q_ARG(QVariant, 40));
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("gallery_opengl")));
    EXPECT_EQ(QColor(shot.pixel(990, 590)), theme->surface());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete gallery;
}

TEST_F(ViewsQml, TheOutputDevicePickerListsThisComputerThenTheRenderers)
{
    // Both pointers are filled in while the manager is set up, so they are used only after init()
    // has succeeded.
    FakeAudioPlayer *local = nullptr;
    FakeAudioPlayer *dlna = nullptr;
    PlayerManager manager(fakePlayerOptions(&local, &dlna));
    ASSERT_TRUE(wait(manager.init()));
    local->setDevices(localOutputDevices());
    // The name holds tags on purpose: a text item that read it as rich text would swallow them and
    // show bold type, which the richTextsUnder check below reports.
    dlna->setDevices({OutputDevice{PlayerType::dlna, ConnectingState::connected,
        QStringLiteral("uuid:room"), QStringLiteral("<b>客厅</b> Living Room")}});
    // The picker is given a function that captures the manager by reference, so the manager has to
    // outlive it; the order of declaration sees to that.
    OutputDevicePicker picker([&manager] { return &manager; });
    QmlHarness qml;
    QQuickItem *sheet
        = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/OutputDevicePickerSheet.qml"),
            {{QStringLiteral("picker"), QVariant::fromValue(static_cast<QObject *>(&picker))},
                {QStringLiteral("width"), 360}, {QStringLiteral("height"), 300}});
    ASSERT_NE(sheet, nullptr) << qml.warnings.join(u'\n').toStdString();
    auto *list = sheet->findChild<QQuickItem *>(QStringLiteral("outputDeviceList"));
    ASSERT_NE(list, nullptr);
    // The dlna player reports a single renderer, which leaves one row for this computer. The order
    // of the rows is not checked here.
    EXPECT_EQ(list->property("count").toInt(), 2);
    const QImage shot = qml.grab();
    shot.save(screenshotPath(QStringLiteral("output_device_picker")));
    // A renderer names itself: its name is shown as written.
    EXPECT_TRUE(richTextsUnder(sheet).isEmpty()) << richTextsUnder(sheet).join(u'|').toStdString();
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete sheet;
}

TEST_F(ViewsQml, TheMobileDataPromptClosesWithTheChosenAnswer)
{
    ManualClock timers;
    Registered<DialogHost> dialogs{timers.factory()};
    QmlHarness qml;
    QQuickItem *overlay
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Views/qml/DialogOverlay.qml"));
    ASSERT_NE(overlay, nullptr) << qml.warningText().toStdString();
    // "Lift" also allows mobile streaming for good.
    AppSettings::instance().transform.allowMobileStream = false;
    // One way out of the dialog: the object name of the button, the answer the dialog closes with,
    // and what MobileDataPrompt::apply returns for that answer.
    struct Case
    {
        const char *button;
        const char *result;
        bool plays;
    };
    // The loader can still hold the last round's dialog when the next is shown, so the wait below
    // accepts only an item that differs from this one. A QPointer becomes null once its object is
    // destroyed, so a new dialog that happens to get the old address is not mistaken for the old
    // one.
    QPointer<QQuickItem> previous;
    for (const Case c :
        {Case{"mobileDataLift", "lift", true}, Case{"mobileDataLiftOnce", "liftThisTimeOnly", true},
            Case{"mobileDataCancel", "cancel", false}}) {
        SCOPED_TRACE(c.button);
        timers.fireAll(); // the earlier dialog's exit
        const auto shown = dialogs->show(
            DialogContent{QStringLiteral("MobileDataPromptDialog"), {}}, true, true);
        QQuickItem *loader = findItem(overlay, QStringLiteral("dialogContent"));
        ASSERT_NE(loader, nullptr);
        QQuickItem *button = nullptr;
        // The lambda looks the button up afresh at every poll and leaves it in `button`, which is
        // therefore set when the wait succeeds.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto *dialog = loader->property("item").value<QQuickItem *>();
            button = dialog && dialog != previous.data()
                ? findItem(dialog, QString::fromLatin1(c.button))
                : nullptr;
            return button != nullptr;
        }));
        previous = loader->property("item").value<QQuickItem *>();
        EXPECT_TRUE(button->isVisible());
        EXPECT_GT(button->width(), 100) << "full width";
        // Invoking the signal by name emits it without a pointer event, so the button's place in
        // the window does not matter. The answer must be there when the call returns, as the next
        // line does not wait.
        QMetaObject::invokeMethod(button, "clicked");
        ASSERT_TRUE(shown->isDone());
        // The inner wait makes the dialog's result awaitable, and the outer one runs the task to
        // its end and hands back the value. The result goes in as a parameter, not a capture, so
        // it is kept in the coroutine's own frame whatever happens to the lambda.
        const QVariant result = wait([](DialogHost::Result r) -> QCoro::Task<QVariant> {
            co_return co_await wait(r);
        }(shown));
        EXPECT_EQ(result.toString(), QString::fromLatin1(c.result));
        EXPECT_EQ(MobileDataPrompt::apply(result), c.plays);
    }
    // The first round's "lift" set this, and it must survive the two later answers: neither
    // "liftThisTimeOnly" nor "cancel" takes the permission back.
    EXPECT_TRUE(AppSettings::instance().transform.allowMobileStream);
    AppSettings::instance().transform.allowMobileStream = false;
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

// A link text underlines itself only while the pointer is over it, and keeps to one line.
TEST_F(ViewsQml, ALinkTextIsUnderlinedWhileThePointerIsOverIt)
{
    QmlHarness qml;
    QQuickItem *link = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/LinkText.qml"),
        {{QStringLiteral("text"), QStringLiteral("<b>周杰伦</b> and a name far too long to fit")},
            {QStringLiteral("width"), 120}});
    ASSERT_NE(link, nullptr) << qml.warnings.join(u'\n').toStdString();
    link->setPosition(QPointF(10, 10));
    // Reads the font anew at each call, since the property returns a copy that would not follow
    // later changes.
    auto underlined = [&] { return link->property("font").value<QFont>().underline(); };
    EXPECT_FALSE(underlined());
    EXPECT_EQ(link->property("lineCount").toInt(), 1);
    EXPECT_TRUE(link->property("truncated").toBool());
    EXPECT_TRUE(richTextsUnder(link).isEmpty());
    // A point 20 pixels into the text at half its height, turned into window coordinates. With the
    // link at (10, 10) its x becomes 30.
    const QPoint inside = link->mapToScene(QPointF(20, link->height() / 2)).toPoint();
    // Puts the pointer well away from the link first, so that the next move enters it wherever the
    // pointer was before.
    QTest::mouseMove(&qml.window, QPoint(300, 300));
    QTest::mouseMove(&qml.window, inside);
    // Hovering may take a few turns of the event loop, hence the wait; the underline must then
    // already match, so it is checked without one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->property("hovered").toBool(); }, 2000));
    EXPECT_TRUE(underlined());
    QTest::mouseMove(&qml.window, QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link->property("hovered").toBool(); }, 2000));
    EXPECT_FALSE(underlined());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete link;
}

namespace {

// The animations named `name` anywhere under `root` (delegates of a repeater included).
QList<QObject *> animationsUnder(QQuickItem *root, const QString &name)
{
    // findChildren follows QObject parents, but a repeater's delegates are reached through the
    // visual tree. So each item is asked for its direct children only, and the loop goes down
    // through childItems(). A recursive search here could list an animation again for every
    // ancestor visited.
    QList<QObject *> found = root->findChildren<QObject *>(name, Qt::FindDirectChildrenOnly);
    for (QQuickItem *item : root->childItems())
        found << animationsUnder(item, name);
    return found;
}

} // namespace

// What moves on its own (the playing row's bars, the turning disc) stops while it cannot be
// seen: the item hidden, the window hidden (in the tray) or minimised. Each step of a running
// animation costs a frame, or a turn of the loop while the window is away.
TEST_F(ViewsQml, AnAnimationRunsOnlyWhileItCanBeSeen)
{
    const struct
    {
        const char *file;
        QVariantMap properties;
        const char *animation;
    } cases[] = {
        {"PlayingIndicator.qml", {}, "playingBarMotion"},
        {"DiscCoverView.qml",
            {{QStringLiteral("width"), 400}, {QStringLiteral("height"), 400},
                {QStringLiteral("rotationState"), 1}},
            "discTurning"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets its own window and warning list, so the hiding and minimising of one view
        // cannot affect the next.
        QmlHarness qml;
        QQuickItem *view
            = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/") + c.file, c.properties);
        ASSERT_NE(view, nullptr) << qml.warningText().toStdString();
        qml.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&qml.window));
        const QList<QObject *> animations = animationsUnder(view, c.animation);
        // all_of and none_of both hold for an empty list, so if the animation's name changed,
        // `moving` and `still` would pass without testing anything.
        ASSERT_FALSE(animations.isEmpty());
        const auto moving = [&] {
            return std::all_of(animations.begin(), animations.end(), [](QObject *a) {
                return a->property("running").toBool() && !a->property("paused").toBool();
            });
        };
        // Stricter than the opposite of `moving`: with two bars running and one stopped, neither
        // holds, so a view that stops only some of its animations fails. A paused animation still
        // reports itself as running, which is why both properties are read.
        const auto still = [&] {
            return std::none_of(animations.begin(), animations.end(), [](QObject *a) {
                return a->property("running").toBool() && !a->property("paused").toBool();
            });
        };
        EXPECT_TRUE(moving());
        view->setVisible(false);
        EXPECT_TRUE(still()) << "the item hidden";
        view->setVisible(true);
        EXPECT_TRUE(moving());
        // Minimising is a request to the platform and may take effect later, so it is waited for.
        // Hiding the item or the window is expected to stop the motion at once.
        qml.window.showMinimized();
        EXPECT_TRUE(QTest::qWaitFor(still, 2000)) << "the window minimised";
        qml.window.hide();
        EXPECT_TRUE(still()) << "the window hidden";
        qml.window.show();
        EXPECT_TRUE(QTest::qWaitFor(moving, 2000)) << "the window back";
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
        delete view;
    }
}

// A long list keeps its footer built far below the rows in sight: the footer's spinner turns
// only while the footer is within the list's view and the window is shown.
TEST_F(ViewsQml, TheLoadingFootersSpinnerTurnsOnlyInSight)
{
    QmlHarness qml;
    QQmlComponent component(&qml.engine);
    // The 100 rows of 40 pixels put the footer at y = 4000, far below the 200 pixels in view,
    // while status 2 has it loading from the start.
    component.setData(QByteArrayLiteral("import QtQuick\nimport Tonvale.Views\n"
                                        "ListView {\n"
                                        "    width: 300; height: 200\n"
                                        "    model: 100\n"
                                        "    delegate: Item { width: 300; height: 40 }\n"
                                        "    footer: LoadMoreFooter { status: 2 }\n"
                                        "}\n"),
        QUrl(QStringLiteral("qrc:/footer_test.qml")));
    auto *list = qobject_cast<QQuickItem *>(component.create());
    ASSERT_NE(list, nullptr) << component.errorString().toStdString();
    // An item made by a component has no visual parent and would not be drawn until placed in the
    // window. This sets no QObject parent, so the test still deletes the list itself.
    list->setParentItem(qml.window.contentItem());
    qml.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&qml.window));
    auto *footer = list->property("footerItem").value<QQuickItem *>();
    ASSERT_NE(footer, nullptr);
    auto *spinner = footer->findChild<QQuickItem *>(QStringLiteral("loadMoreSpinner"));
    ASSERT_NE(spinner, nullptr);
    const auto spinning = [&] { return spinner->property("running").toBool(); };
    // isVisible() says nothing about scrolling: the spinner counts as visible although it lies
    // outside the view, so visibility alone cannot decide whether it turns.
    EXPECT_TRUE(spinner->isVisible()) << "the footer says it loads";
    EXPECT_FALSE(spinning()) << "below the rows in sight";
    // Going to the end takes the footer into account, so the view moves past the last row and
    // brings the spinner into sight.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    EXPECT_TRUE(QTest::qWaitFor(spinning, 2000)) << "at the end of the list";
    qml.window.hide();
    EXPECT_FALSE(spinning()) << "the window hidden";
    // The list is still at its end, so the spinner has to start again without any scrolling.
    qml.window.show();
    EXPECT_TRUE(QTest::qWaitFor(spinning, 2000));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete list;
}
