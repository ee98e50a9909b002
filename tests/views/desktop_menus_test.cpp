// The window's menu bar and the shortcuts page, loaded for real: no QML warning, the play-mode
// mark, the hotkey switches.
#include "shell/hotkeys/hotkey_bloc.h"
#include "shell/hotkeys/hotkey_settings.h"
#include "shell/hotkeys/menu_bar_controller.h"
#include "shell/hotkeys/system_hotkey_service.h"
#include "shell/qml_engine.h"
#include "support/coro.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gathers the engine's runtime warnings and the component's load errors in one list, so a single
// check at the end of a test covers both loading and later binding updates. Objects that it makes
// need its engine, so a test declares the harness before them and they are destroyed first.
class Harness
{
public:
    Harness()
    {
        setUpQmlEngine(engine);
        // The warnings go into the list alone, and a failing expectation prints them from there.
        engine.setOutputWarningsToStandardError(false);
        // The lambda writes through this, so the harness has to stay at one address for as long as
        // the engine lives.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &w : list)
                warnings << w.toString();
        });
    }
    std::unique_ptr<QObject> create(const QString &url, const QVariantMap &properties)
    {
        // The component may go at the end of the call, because the created object does not depend
        // on it. A qrc address loads synchronously, so the object can be made in the next
        // statement.
        QQmlComponent component(&engine, QUrl(url));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
        // Read after the creation, so that compile errors and errors while creating are both
        // collected. A file that does not compile gives a null object, and these texts are then
        // the only explanation the test can print.
        for (const QQmlError &e : component.errors())
            warnings << e.toString();
        return made;
    }
    // The menu bar on this controller; `evaluate` runs an expression on it.
    std::unique_ptr<QObject> menuBar(MenuBarController &controller)
    {
        std::unique_ptr<QObject> bar = create(u"qrc:/Tonvale/Shell/qml/AppMenuBar.qml"_qs,
            {{u"controller"_qs, QVariant::fromValue(&controller)},
                {u"appWindow"_qs, QVariant::fromValue(static_cast<QObject *>(&window))}});
        // A borrowed pointer: the caller owns the bar and must keep it for as long as it calls
        // evaluate, which has no target until this has run.
        menu = bar.get();
        return bar;
    }
    QVariant evaluate(const QString &expression)
    {
        // The bar is the scope object, so a bare menuAt(1) in the expression resolves to the bar's
        // own function. An expression that throws yields an invalid variant, which reads as an
        // empty text or 0 and so fails the comparison.
        QQmlExpression e(qmlContext(menu), menu, expression);
        return e.evaluate();
    }
    QQmlEngine engine;
    QQuickWindow window;
    QObject *menu = nullptr;
    QStringList warnings;
};

// By name through the visual tree (Repeater delegates are not QObject children of the page).
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Depth first, parents before children: with a duplicate name the first one met in this order
    // is returned.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(DesktopMenus, TheMenuBarMarksTheCurrentPlayMode)
{
    PlayMode current = PlayMode::shuffle;
    QList<PlayMode> switched;
    // The first two functions of the environment read the play mode and switch it; the other two
    // stay empty because this test does not reach them.
    MenuBarController controller(
        {[&current] { return current; }, [&switched](PlayMode mode) { switched << mode; }, {}, {}});
    Harness harness;
    std::unique_ptr<QObject> bar = harness.menuBar(controller);
    ASSERT_NE(bar, nullptr) << harness.warnings.join(u'\n').toStdString();
    // Play Control is the second menu, Play Mode its seventh entry: all, shuffle, one.
    const auto evaluate
        = [&harness](const QString &expression) { return harness.evaluate(expression); };
    const auto text = [&evaluate](int index) {
        return evaluate(u"menuAt(1).menuAt(6).itemAt(%1).text"_qs.arg(index)).toString();
    };
    EXPECT_EQ(text(1), u"✓ Shuffle Play"_qs);
    // An ideographic space (U+3000) stands where the chosen entry has its check mark, so an
    // unmarked entry has a prefix too.
    EXPECT_EQ(text(0), u"\u3000 Sequential Play"_qs);
    current = PlayMode::one;
    // The mode is a plain local variable that cannot notify anyone, so the controller has to be
    // told to read it again before the texts can follow.
    controller.refreshPlayMode();
    EXPECT_EQ(text(2), u"✓ Single Loop"_qs);
    EXPECT_EQ(text(1), u"\u3000 Shuffle Play"_qs);
    // Calling the signal from the expression acts as a choice of the entry. The switch function
    // only records the mode, so current stays at one.
    evaluate(u"menuAt(1).menuAt(6).itemAt(0).triggered()"_qs);
    EXPECT_EQ(switched, QList<PlayMode>{PlayMode::all});
    EXPECT_TRUE(harness.warnings.isEmpty()) << harness.warnings.join(u'\n').toStdString();
}

TEST(DesktopMenus, TheHelpMenuKeepsItsItemsAndEnablesThoseWithAnAddress)
{
    MenuBarController::Environment env;
    // Only the website gets an address; the other help entries keep their default, which is what
    // disables them below.
    env.help.website = QUrl(u"http://127.0.0.1/"_qs);
    MenuBarController controller(env);
    Harness harness;
    std::unique_ptr<QObject> bar = harness.menuBar(controller);
    ASSERT_NE(bar, nullptr) << harness.warnings.join(u'\n').toStdString();
    const auto evaluate
        = [&harness](const QString &expression) { return harness.evaluate(expression); };
    // The count is checked on its own, since an entry without an address must be disabled rather
    // than removed.
    EXPECT_EQ(evaluate(u"menuAt(3).count"_qs).toInt(), 3);
    const QStringList titles{u"FAQ"_qs, u"Official Website"_qs, u"Feedback and Suggestions"_qs};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(evaluate(u"menuAt(3).itemAt(%1).text"_qs.arg(i)).toString(), titles.at(i));
        // Index 1 is the website, the one entry with an address, so the expected states are false,
        // true, false.
        EXPECT_EQ(evaluate(u"menuAt(3).itemAt(%1).enabled"_qs.arg(i)).toBool(), i == 1)
            << titles.at(i).toStdString();
    }
    EXPECT_TRUE(harness.warnings.isEmpty()) << harness.warnings.join(u'\n').toStdString();
}

TEST(DesktopMenus, TheShortcutsPageLoadsAndNamesTheLinuxKeys)
{
    Harness harness;
    QQuickWindow window;
    std::unique_ptr<QObject> page
        = harness.create(u"qrc:/Tonvale/Pages/qml/HotkeysPage.qml"_qs, {});
    ASSERT_NE(page, nullptr) << harness.warnings.join(u'\n').toStdString();
    auto *item = qobject_cast<QQuickItem *>(page.get());
    ASSERT_NE(item, nullptr);
    // The visual parent puts the page into a scene but does not own it; the unique_ptr still does,
    // and it is destroyed before the window declared above it.
    item->setParentItem(window.contentItem());
    item->setSize({1000, 600});
    // The condition never becomes true, so this simply runs the event loop for the 50 ms, giving
    // delegates and bindings time to settle and to report warnings.
    spinUntil([] { return false; }, 50);
    QObject *play = findItem(item, u"switch_playOrPause"_qs);
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->property("switchOn").toBool());
    EXPECT_EQ(HotkeySettings::create(&harness.engine, nullptr)->systemKeyText(u"previous"_qs),
        u"Ctrl Alt ←"_qs);
    EXPECT_TRUE(harness.warnings.isEmpty()) << harness.warnings.join(u'\n').toStdString();
}

namespace {

// Records what the shortcuts page registers (no desktop is asked).
class ShortcutsPageHotkeys : public SystemHotkeyService
{
public:
    // The callback is dropped, so a test sees that a key was registered but can never press it.
    QCoro::Task<void> registerHotkey(SystemHotkey hotkey, std::function<void()>) override
    {
        calls << u"register "_qs + hotkey.identifier;
        co_return;
    }
    QCoro::Task<void> unregisterHotkey(QString identifier) override
    {
        calls << u"unregister "_qs + identifier;
        co_return;
    }
    // Leaves no entry in calls, so a test cannot tell from the list whether it ran.
    QCoro::Task<void> unregisterAll() override { co_return; }
    QStringList calls;
};

} // namespace

TEST(DesktopMenus, ASystemHotkeySwitchOfTheShortcutsPageIsSavedAndRegisteredAtOnce)
{
    ShortcutsPageHotkeys service;
    QList<QList<HotKeyAction>> saved;
    HotkeyBloc::Environment env;
    env.service = &service;
    // One action is stored as on, so the page has to show a mixed state: playOrPause on and next
    // off.
    env.storedActions = [] { return QList<HotKeyAction>{HotKeyAction::playOrPause}; };
    env.saveActions = [&saved](const QList<HotKeyAction> &actions) { saved << actions; };
    HotkeyBloc bloc(std::move(env));
    HotkeySettings settings(nullptr);
    HotkeySettings::currentSlot() = &settings; // the page's singleton (cleared when it goes)
    // The settings use the bloc and the bloc uses the service; declaring them in the order
    // service, bloc, settings destroys each user before what it uses. This also has to be done
    // before the page loads and reads its switches.
    settings.setBloc(&bloc);

    Harness harness;
    QQuickWindow window;
    std::unique_ptr<QObject> page
        = harness.create(u"qrc:/Tonvale/Pages/qml/HotkeysPage.qml"_qs, {});
    ASSERT_NE(page, nullptr) << harness.warnings.join(u'\n').toStdString();
    auto *item = qobject_cast<QQuickItem *>(page.get());
    item->setParentItem(window.contentItem());
    item->setSize({1000, 600});
    QQuickItem *play = findItem(item, u"switch_playOrPause"_qs);
    QQuickItem *next = findItem(item, u"switch_next"_qs);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(play->property("switchOn").toBool()) << "the stored hotkey shows on";
    EXPECT_FALSE(next->property("switchOn").toBool());

    // Emits the button's signal by name, so no mouse event or exact position is needed.
    QMetaObject::invokeMethod(next, "clicked");
    ASSERT_TRUE(spinUntil([&] { return next->property("switchOn").toBool(); }));
    // Each save appends the complete list of enabled actions, so entry 0 is the state after the
    // first click. value() gives an empty list when nothing was saved, which fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(saved.value(0), (QList<HotKeyAction>{HotKeyAction::playOrPause, HotKeyAction::next}));
    // Looks for the one entry instead of comparing the whole list, because the stored playOrPause
    // may have been registered as well.
    EXPECT_TRUE(service.calls.contains(u"register next"_qs));

    QMetaObject::invokeMethod(play, "clicked");
    ASSERT_TRUE(spinUntil([&] { return !play->property("switchOn").toBool(); }));
    // The second save holds what is left: {playOrPause, next} without playOrPause is {next}.
    EXPECT_EQ(saved.value(1), QList<HotKeyAction>{HotKeyAction::next});
    EXPECT_TRUE(service.calls.contains(u"unregister playOrPause"_qs));
    EXPECT_TRUE(harness.warnings.isEmpty()) << harness.warnings.join(u'\n').toStdString();
}
