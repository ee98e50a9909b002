// The real root view loaded offscreen, with the dialog, toast and loading layers in their key
// states; each state is saved as a screenshot beside the test program.
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "shell/qml_engine.h"
#include "shell/router.h"
#include "views/background_tasks.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include "support/app_parts.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The message handler is a plain function pointer and cannot capture the fixture, so what it
// gathers lives here. SetUp empties the list and TearDown judges it, which keeps one test's
// warnings out of the next.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

// Gathers warnings, criticals and fatals, then passes the message on to the handler that was in
// place before, so the test log still shows it.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}

class RootView : public ::testing::Test
{
protected:
    // The handler goes in before the engine exists, so a warning raised while the root view loads
    // is caught too. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        g_messages.clear();
        g_previous = qInstallMessageHandler(collectWarnings);
        engine = std::make_unique<QQmlApplicationEngine>();
        // A QML error can arrive both here and through the message handler. The double entry does
        // no harm, because TearDown asks only whether the list is empty.
        QObject::connect(
            engine.get(), &QQmlApplicationEngine::warnings, [](const QList<QQmlError> &warnings) {
                for (const QQmlError &w : warnings)
                    g_messages << w.toString();
            });
        setUpQmlEngine(*engine);
        engine->load(rootViewUrl());
        // load() returns nothing, and a view that fails to load simply leaves no root object, so
        // the count is the check.
        ASSERT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        window->show();
        // Clicks and window grabs need a window that is really on screen, and show() alone does
        // not wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // The engine goes first, while the handler is still installed, so bindings that complain
    // during teardown fail the test as well. The language goes back to English because the
    // translation outlives the fixture and the next test expects English.
    void TearDown() override
    {
        engine.reset();
        installAppTranslation(QStringLiteral("en"));
        qInstallMessageHandler(g_previous);
        // Harmless notes of the offscreen platform are not QML warnings.
        QStringList warnings;
        for (const QString &m : std::as_const(g_messages)) {
            if (!m.contains(QLatin1String("XDG_RUNTIME_DIR"))
                && !m.contains(QLatin1String("GL context")))
                warnings << m;
        }
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    // Every item of the scene below `root`, by the visual tree (views create their delegates
    // and pages without an object parent).
    static void collect(QQuickItem *root, QList<QQuickItem *> &items)
    {
        // Depth first, with a parent ahead of its children. This order decides which item `item()`
        // returns when several share a name.
        for (QQuickItem *child : root->childItems()) {
            items << child;
            collect(child, items);
        }
    }
    QList<QQuickItem *> items(const char *name = nullptr) const
    {
        QList<QQuickItem *> all;
        collect(window->contentItem(), all);
        if (!name)
            return all;
        QList<QQuickItem *> named;
        for (QQuickItem *i : std::as_const(all)) {
            if (i->objectName() == QLatin1String(name))
                named << i;
        }
        return named;
    }
    // Gives the first match in scene order, or null. Look an item up again after the scene
    // changes, since the pointer is borrowed and its delegate or page may be gone.
    QQuickItem *item(const char *name) const
    {
        const QList<QQuickItem *> found = items(name);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // Waits until the dialog has animated in (or out).
    void waitForDialog(bool shown)
    {
        // A frame that does not exist yet counts as "not there yet" in both directions. Comparing
        // the opacity with exactly 1.0 works because a finished animation sets its end value. A
        // timeout fails the test but returns only from this helper, so the caller runs on.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem *frame = item("dialogFrame");
            return frame && (shown ? frame->opacity() == 1.0 : !item("dialogOverlay")->isVisible());
        }));
    }
    void screenshot(const char *name)
    {
        QTest::qWait(50); // one more frame, only for the picture (no check reads it)
        const QImage shot = window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        shot.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name)
            + QStringLiteral(".png"));
    }
    // The press is sent to the window at the item's centre, not to the item itself. An 80 by 40
    // button at (100, 200) is pressed at (140, 220), and whatever lies on top there receives it,
    // which the overlay test depends on.
    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        const QPointF centre
            = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Each slot is declared after the object it refers to, so on destruction the slot goes before
    // its object.
    Router router{nullptr};
    CurrentInstance<Router> routerSlot{router};
    DialogHost dialogs{nullptr};
    CurrentInstance<DialogHost> dialogSlot{dialogs};
    ToastHost toasts{nullptr};
    CurrentInstance<ToastHost> toastSlot{toasts};
    BackgroundTasks tasks{nullptr};
    CurrentInstance<BackgroundTasks> tasksSlot{tasks};
    // The settings the page controllers read, unloaded (the defaults).
    SettingsParts settings;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Owned by the engine as its root object, so it dangles once TearDown has reset the engine.
    QQuickWindow *window = nullptr;
};

QList<BackgroundTask> runningTasks()
{
    return {BackgroundTask::loadingArtist(), BackgroundTask::downloadAudio(false, 3),
        BackgroundTask::loadingData()};
}

TEST_F(RootView, OpensOnTheHomePageAndFollowsTheRouter)
{
    // The view reads the instances the app registered.
    const struct
    {
        const char *module;
        const char *type;
        QObject *instance;
    } singletons[]
        = {{"Tonvale.Shell", "Router", &router}, {"Tonvale.Views", "DialogHost", &dialogs},
            {"Tonvale.Views", "ToastHost", &toasts}, {"Tonvale.Views", "BackgroundTasks", &tasks}};
    for (const auto &s : singletons) {
        // The id is negative when no such type is registered under version 1.0, and asking the
        // engine for a singleton with it would make no sense, hence the ASSERT.
        const int id = qmlTypeId(s.module, 1, 0, s.type);
        ASSERT_GE(id, 0) << s.type;
        EXPECT_EQ(engine->singletonInstance<QObject *>(id), s.instance) << s.type;
    }
    QQuickItem *home = item("homePage");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->property("route").toMap().value("name").toString(), "/");
    // The route's name is the path without its query, so "/songs?type=album&id=7" becomes "songs".
    // The home page stays underneath, which makes the depth 2.
    ASSERT_TRUE(router.push(QStringLiteral("/songs?type=album&id=7")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem *stack = item("pageStack");
        return stack && stack->property("depth").toInt() == 2;
    }));
    QQuickItem *top = item("pageStack")->property("currentItem").value<QQuickItem *>();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->property("route").toMap().value("name").toString(), "songs");
    screenshot("root_songs_placeholder");
    router.go(QStringLiteral("/"));
    // Read without waiting: going home has to drop the pushed page from the stack within the call.
    EXPECT_EQ(item("pageStack")->property("depth").toInt(), 1);
}

TEST_F(RootView, AConfirmationIsCentredAndItsCancelClosesWithFalse)
{
    ConfirmDialog confirmation;
    confirmation.type = DialogType::warning;
    confirmation.title = QStringLiteral("Warning");
    confirmation.message
        = QStringLiteral("Are you sure you want to remove the missing file: 七里香?");
    confirmation.confirmText = QStringLiteral("Remove");
    confirmation.cancelText = QStringLiteral("Cancel");
    DialogHost::Result result = dialogs.show(confirmation.content(), true, true);
    waitForDialog(true);
    QQuickItem *frame = item("dialogFrame");
    // One pixel of tolerance, because centring a frame of odd size in a window of even size lands
    // on half a pixel.
    EXPECT_NEAR(frame->x() + frame->width() / 2, window->width() / 2.0, 1);
    EXPECT_NEAR(frame->y() + frame->height() / 2, window->height() / 2.0, 1);
    screenshot("dialog_confirm_centred");

    click(item("cancelButton"));
    // The wait with a time limit comes first, so a cancel button that does nothing fails here
    // instead of blocking in the waitFor below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->isDone(); }));
    // The result goes in as a parameter, not a capture: a coroutine copies its parameters into its
    // own frame, while captures stay in the lambda object.
    const QVariant value = QCoro::waitFor(
        [](DialogHost::Result r) -> QCoro::Task<QVariant> { co_return co_await wait(r); }(result));
    // An empty QVariant is not equal to QVariant(false), so a dialog that closed without an answer
    // would fail here.
    EXPECT_EQ(value, QVariant(false));
    waitForDialog(false);
}

TEST_F(RootView, TheTaskPanelIsASideSheetInAWideWindowAndABottomSheetInATallOne)
{
    tasks.setTasks(runningTasks());
    EXPECT_TRUE(tasks.showBackgroundTasksDialog());
    waitForDialog(true);
    QQuickItem *frame = item("dialogFrame");
    EXPECT_NEAR(frame->x() + frame->width(), window->width(), 1);
    // The sheet takes two fifths of the width and touches the right edge: in a window 1000 wide it
    // is 400 wide and starts at 600.
    EXPECT_NEAR(frame->width(), window->width() * 0.4, 1);
    screenshot("dialog_side_sheet");

    // A tap on the dimmed area dismisses it.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    waitForDialog(false);

    window->resize(800, 1000);
    // A resize reaches the window through the event loop. The panel is opened after the new height
    // is in, so its form is chosen for the tall window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 1000; }));
    EXPECT_TRUE(tasks.showBackgroundTasksDialog());
    waitForDialog(true);
    // Looked up afresh, because the second dialog may have a frame item of its own.
    frame = item("dialogFrame");
    EXPECT_NEAR(frame->y() + frame->height(), window->height(), 1);
    EXPECT_NEAR(frame->width(), window->width(), 1);
    screenshot("dialog_bottom_sheet");
}

TEST_F(RootView, ToastsStackAndTheLoadingOverlayBlocksThePage)
{
    toasts.showSuccessToast(QStringLiteral("Operation successful"));
    toasts.showWarningToast(QStringLiteral("Not connected to the music service"));
    toasts.showErrorToast();
    toasts.showNotice(QStringLiteral("Connecting to the server"));
    // The notice has its own object name and does not count among the three toasts. Waiting for
    // full opacity keeps half-faded toasts out of the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<QQuickItem *> shown = items("toast");
        return shown.size() == 3 && std::all_of(shown.begin(), shown.end(), [](QQuickItem *t) {
            return t->opacity() == 1.0;
        }) && item("notice")->opacity() == 1.0;
    }));
    screenshot("toast_stack");

    tasks.setTasks(runningTasks());
    toasts.showLoading(QStringLiteral("Cancel Current Tasks..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("loadingLayer")->opacity() == 1.0; }));
    screenshot("loading_overlay");
    // The indicator under the overlay takes no press while it is shown.
    click(item("backgroundTaskIndicator"));
    // mouseClick delivers the press and release before it returns, so a dialog opened by the press
    // would show here already.
    EXPECT_FALSE(dialogs.hasContent());
    toasts.dismissLoading();
    // The layer may still take presses while it fades out, so the second click waits until it is
    // invisible.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item("loadingLayer")->isVisible(); }));
    // The same click now opens the dialog, which shows that the earlier one hit the right spot and
    // was held back by the overlay.
    click(item("backgroundTaskIndicator"));
    EXPECT_TRUE(dialogs.hasContent());
}

TEST_F(RootView, TheSameScreenInEachLanguage)
{
    struct Case
    {
        const char *setting;
        const char *file;
        const char *header;
        const char *waiting;
    };
    const Case cases[] = {
        {"zhCn", "zh", "后台任务", "等待下载"},
        {"zhHant", "zh_Hant", "後台任務", "等待下載"},
        {"es", "es", "Tarea en segundo plano", "Esperando para descargar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        installAppTranslation(QString::fromLatin1(c.setting));
        // Bindings that use qsTr keep their old text until the engine is told to evaluate them
        // again.
        engine->retranslate();
        // Emptied first, so the tasks shown are those made after the new translation was
        // installed.
        tasks.setTasks({});
        tasks.setTasks(runningTasks());
        toasts.showErrorToast();
        EXPECT_TRUE(tasks.showBackgroundTasksDialog());
        waitForDialog(true);
        QStringList texts;
        // Walks the whole scene and keeps items that have a "text" property; others answer an
        // invalid QVariant. The checks below compare whole texts, not parts of them.
        for (QQuickItem *label : items()) {
            const QVariant text = label->property("text");
            if (text.isValid())
                texts << text.toString();
        }
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.header))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.waiting))) << texts.join('|').toStdString();
        screenshot((std::string("translated_") + c.file).c_str());
        // The next language has to open a dialog of its own, so this one is closed and fully gone
        // before the loop goes on.
        dialogs.close();
        waitForDialog(false);
    }
}

} // namespace
