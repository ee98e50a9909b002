// Key input to actions: in-window keys and menu items, system hotkeys, their registration and
// the stored list.
#include "shell/hotkeys/hotkey_bloc.h"
#include "shell/hotkeys/menu_bar_controller.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps each handler under its identifier, so a test can press a key without the operating system.
// The handler map shows what is registered now, while the hotkey list only grows and keeps entries
// that were later unregistered.
class FakeHotkeyService : public SystemHotkeyService
{
public:
    QCoro::Task<void> registerHotkey(SystemHotkey hotkey, std::function<void()> handler) override
    {
        // Refused before anything is stored, so a taken key leaves no trace in either container.
        if (taken.contains(hotkey.identifier))
            throw HotkeyError(HotkeyError::Kind::taken, u"taken"_qs);
        registered[hotkey.identifier] = std::move(handler);
        hotkeys << hotkey;
        co_return;
    }
    QCoro::Task<void> unregisterHotkey(QString identifier) override
    {
        // Erasing an identifier that is not there does nothing, so removing a key twice is
        // harmless here.
        registered.erase(identifier);
        co_return;
    }
    QCoro::Task<void> unregisterAll() override
    {
        registered.clear();
        co_return;
    }
    // at() throws for a key that is not registered, where operator[] would add an empty handler
    // and hide the mistake.
    void press(const QString &identifier) { registered.at(identifier)(); }

    std::map<QString, std::function<void()>> registered;
    QList<SystemHotkey> hotkeys;
    QStringList taken;
};

class HotkeyBlocTest : public ::testing::Test
{
protected:
    // Builds a bloc whose surroundings are the fixture's lists. Two blocs made in one test share
    // those lists, so their failures and saves add up.
    std::unique_ptr<HotkeyBloc> make(QList<HotKeyAction> stored = {})
    {
        HotkeyBloc::Environment env;
        env.service = &service;
        env.storedActions = [stored] { return stored; };
        env.saveActions = [this](const QList<HotKeyAction> &actions) { saved << actions; };
        env.reportFailure = [this](const QString &message) { failures << message; };
        auto bloc = std::make_unique<HotkeyBloc>(std::move(env));
        // Only pressed states are collected. Other states, such as a changed list, pass through
        // without being counted.
        bloc->listen(&context, [this](const HotkeyState &state) {
            if (const auto *p = std::get_if<HotkeyPressed>(&state))
                presses << *p;
        });
        return bloc;
    }

    QObject context;
    FakeHotkeyService service;
    QList<QList<HotKeyAction>> saved;
    QStringList failures;
    QList<HotkeyPressed> presses;
};

} // namespace

// Of the three in-window presses just one gets through: the unforced one is dropped because of the
// disabled state, and the action none is dropped even when forced.
TEST_F(HotkeyBlocTest, WhileDisabledOnlyForcedPressesAct)
{
    auto bloc = make();
    bloc->add(ToggleHotkeyStatusEvent{true});
    bloc->add(PressHotkeyEvent{HotKeyAction::playOrPause, false});
    bloc->add(PressHotkeyEvent{HotKeyAction::closeWindow, true});
    bloc->add(PressHotkeyEvent{HotKeyAction::none, true});
    // Events are handled through the event loop, so results may be read only after it has settled.
    settle();
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(presses.at(0).lastAction, HotKeyAction::closeWindow);
    EXPECT_TRUE(presses.at(0).disabled);
    // A system hotkey acts whatever `disabled` says.
    bloc->add(PressSystemHotkeyEvent{HotKeyAction::next});
    settle();
    ASSERT_EQ(presses.size(), 2);
    EXPECT_EQ(presses.at(1).lastAction, HotKeyAction::next);
}

TEST_F(HotkeyBlocTest, TheSameSystemHotkeyTwiceActsTwice)
{
    auto bloc = make({HotKeyAction::playOrPause});
    bloc->add(RegisterSystemHotkeyEvent{});
    settle();
    service.press(u"playOrPause"_qs);
    settle();
    service.press(u"playOrPause"_qs);
    settle();
    ASSERT_EQ(presses.size(), 2);
    // The id tells two otherwise equal presses apart; without it the second state would look like
    // a repeat of the first.
    EXPECT_NE(presses.at(0).id, presses.at(1).id);
    EXPECT_TRUE(hotkeyFields(bloc->state()).lastAction == HotKeyAction::playOrPause);
    // A burst before the zero-length timer is handled once.
    service.press(u"playOrPause"_qs);
    // Both presses arrive before the loop runs, so they count as one and the total goes from 2 to
    // 3, not 4.
    service.press(u"playOrPause"_qs);
    settle();
    EXPECT_EQ(presses.size(), 3);
}

TEST_F(HotkeyBlocTest, RegistersOnlyActionsWithAHotkeyAndLogsTheCount)
{
    LogCapture log;
    // Three stored actions, but only playOrPause has a system hotkey, so one registration and a
    // logged count of 1 are expected.
    auto bloc = make({HotKeyAction::playOrPause, HotKeyAction::popPage, HotKeyAction::none});
    bloc->add(RegisterSystemHotkeyEvent{});
    settle();
    ASSERT_EQ(service.hotkeys.size(), 1);
    EXPECT_EQ(service.hotkeys.at(0),
        (SystemHotkey{
            u"playOrPause"_qs, 0x7002C, {HotkeyModifier::shift, HotkeyModifier::command}}));
    EXPECT_TRUE(log.lines().join(u'\n').contains(u"已注册 1 个系统热键"_qs));
}

TEST_F(HotkeyBlocTest, SwitchingAHotkeySavesTheListAtOnce)
{
    auto bloc = make({HotKeyAction::next});
    bloc->add(UpdateSystemHotkeyEvent{HotKeyAction::volumeUp, DataAction::add});
    settle();
    ASSERT_EQ(saved.size(), 1);
    // A new action goes to the end, and the stored order of the others is kept.
    EXPECT_EQ(saved.at(0), QList<HotKeyAction>({HotKeyAction::next, HotKeyAction::volumeUp}));
    EXPECT_TRUE(std::holds_alternative<HotkeyConfigUpdated>(bloc->state()));
    EXPECT_TRUE(service.registered.contains(u"volumeUp"_qs));

    bloc->add(UpdateSystemHotkeyEvent{HotKeyAction::volumeUp, DataAction::remove});
    settle();
    EXPECT_EQ(saved.at(1), QList<HotKeyAction>({HotKeyAction::next}));
    // Removing must reach three places: the saved list, the service and the bloc's state.
    EXPECT_FALSE(service.registered.contains(u"volumeUp"_qs));
    EXPECT_EQ(hotkeyFields(bloc->state()).actions, QList<HotKeyAction>({HotKeyAction::next}));

    // An action without a system hotkey changes nothing.
    bloc->add(UpdateSystemHotkeyEvent{HotKeyAction::popPage, DataAction::add});
    settle();
    // Still the two saves from before: an action with no hotkey must not cause a write.
    EXPECT_EQ(saved.size(), 2);
}

TEST_F(HotkeyBlocTest, AHotkeyTakenByAnotherProgramIsReported)
{
    // Set before the event is sent, since the service looks at this list while registering.
    service.taken << u"next"_qs;
    auto bloc = make();
    bloc->add(UpdateSystemHotkeyEvent{HotKeyAction::next, DataAction::add});
    settle();
    // The list is saved; no state follows; the user is told which key.
    ASSERT_EQ(saved.size(), 1);
    // The state stays as it was at the start even though the list has been saved, so a listener
    // cannot take the state as proof of a save.
    EXPECT_TRUE(std::holds_alternative<HotkeyInitial>(bloc->state()));
    ASSERT_EQ(failures.size(), 1);
    // The message has to show the readable key label and not the identifier "next".
    EXPECT_TRUE(failures.at(0).contains(u"Ctrl Alt →"_qs)) << failures.at(0).toStdString();

    // At start-up the failure ends the registration: no count.
    LogCapture log;
    // A second bloc stands for a new start with the saved list. Its failure joins the first one in
    // the shared list, which makes two.
    auto again = make({HotKeyAction::next});
    again->add(RegisterSystemHotkeyEvent{});
    settle();
    EXPECT_EQ(failures.size(), 2);
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"已注册"_qs));
}

TEST(SystemHotkeys, DefaultsAndLabels)
{
    struct Case
    {
        HotKeyAction action;
        // Empty for actions that have no system hotkey; their label is then not compared.
        std::optional<std::uint32_t> code;
        const char16_t *label;
    };
    // char16_t literals are used because the arrow signs do not fit in Latin-1.
    const Case cases[] = {
        {HotKeyAction::playOrPause, 0x7002C, u"Ctrl Alt Space"},
        {HotKeyAction::next, 0x7004F, u"Ctrl Alt →"},
        {HotKeyAction::previous, 0x70050, u"Ctrl Alt ←"},
        {HotKeyAction::volumeUp, 0x70052, u"Ctrl Alt ↑"},
        {HotKeyAction::volumeDown, 0x70051, u"Ctrl Alt ↓"},
        {HotKeyAction::likeOrDislike, 0x7000F, u"Ctrl Alt L"},
        {HotKeyAction::miniMode, 0x70010, u"Ctrl Alt M"},
        {HotKeyAction::closeWindow, 0x7001A, u"Ctrl Alt W"},
        {HotKeyAction::none, std::nullopt, u""},
        {HotKeyAction::popPage, std::nullopt, u""},
        {HotKeyAction::pushPlayingPage, std::nullopt, u""},
        {HotKeyAction::pushSearchPage, std::nullopt, u""},
    };
    for (const Case &c : cases) {
        const std::optional<SystemHotkey> hotkey = defaultSystemHotkey(c.action);
        // Checks that both sides agree on having a hotkey before either one is dereferenced below.
        ASSERT_EQ(hotkey.has_value(), c.code.has_value()) << enumName(c.action).toStdString();
        if (!hotkey)
            continue;
        EXPECT_EQ(hotkey->usageCode, *c.code);
        // The identifier must equal the enum name, because the service registers and removes keys
        // by that text.
        EXPECT_EQ(hotkey->identifier, enumName(c.action));
        EXPECT_EQ(systemHotkeyLabel(*hotkey), QString::fromUtf16(c.label));
    }
}

TEST(MenuBarController, HelpItemsOpenOnlyTheAddressesTheBuildSets)
{
    QList<QUrl> opened;
    MenuBarController::Environment env;
    env.openUrl = [&opened](const QUrl &url) { opened << url; };
    {
        // Made while the environment has no addresses. The inner scope ends this controller before
        // they are filled in.
        MenuBarController menu(env); // this build sets no address
        for (const QString &page : {u"faq"_qs, u"website"_qs, u"feedback"_qs}) {
            EXPECT_FALSE(menu.hasHelp(page)) << page.toStdString();
            menu.openHelp(page);
        }
        EXPECT_TRUE(opened.isEmpty());
    }
    // The slots go by position: faq, website, feedback. The middle one is left empty to show that
    // one missing address does not affect its neighbours.
    env.help = {QUrl(u"http://127.0.0.1/faq"_qs), {}, QUrl(u"http://127.0.0.1/feedback"_qs)};
    MenuBarController menu(env);
    EXPECT_TRUE(menu.hasHelp(u"faq"_qs));
    EXPECT_FALSE(menu.hasHelp(u"website"_qs));
    // An unknown page name is answered like a page with no address.
    EXPECT_FALSE(menu.hasHelp(u"elsewhere"_qs));
    for (const QString &page : {u"faq"_qs, u"website"_qs, u"feedback"_qs, u"elsewhere"_qs})
        menu.openHelp(page);
    // Four requests open two addresses, in the order they were asked for; the other two must be
    // ignored quietly.
    EXPECT_EQ(opened,
        (QList<QUrl>{QUrl(u"http://127.0.0.1/faq"_qs), QUrl(u"http://127.0.0.1/feedback"_qs)}));
}

TEST(MenuBarController, MarksTheCurrentPlayModeAndSwitchesOnlyToAnother)
{
    // Captured by reference, so changing it later acts like the player switching its mode from
    // outside.
    PlayMode current = PlayMode::shuffle;
    QList<PlayMode> switched;
    MenuBarController menu({[&current] { return current; },
        [&switched](PlayMode mode) { switched << mode; }, {}, {}, {}});
    EXPECT_EQ(menu.playModeTitle(u"shuffle"_qs), u"✓ Shuffle Play"_qs);
    // A wide space stands where the tick would be, so the titles line up whether marked or not.
    EXPECT_EQ(menu.playModeTitle(u"all"_qs), u"\u3000 Sequential Play"_qs);
    EXPECT_EQ(menu.playModeTitle(u"one"_qs), u"\u3000 Single Loop"_qs);

    menu.switchPlayMode(u"shuffle"_qs); // already current: nothing
    EXPECT_TRUE(switched.isEmpty());
    menu.switchPlayMode(u"one"_qs);
    // The callback only records the request and leaves the current mode alone, so the test has to
    // change that itself further down.
    EXPECT_EQ(switched, QList<PlayMode>{PlayMode::one});

    int changes = 0;
    QObject::connect(&menu, &MenuBarController::playModeChanged, [&changes] { ++changes; });
    current = PlayMode::one;
    // The controller is not told when the mode changes, so it has to be asked to refresh. That
    // must give one signal, after which the titles show the new mode.
    menu.refreshPlayMode();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(menu.playModeTitle(u"one"_qs), u"✓ Single Loop"_qs);
}
