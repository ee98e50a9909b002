/*
 * Loads the login page and the two connection line pages with a real QML engine and works them as
 * a user would. A test finds items by object name, emits their signals or sets their texts, and
 * the page's LoginController passes this to its LoginBloc, whose new state comes back through the
 * bindings. The tests then read item properties and the controller. SetUp prepares settings, hub
 * and engine before a page is created, and QML warnings gathered on the way are checked in
 * TearDown.
 */
#include "pages/login/login_controller.h"
#include "pages/settings/connection_lines_controller.h"
#include "service/music_service_hub.h"
#include "service/navidrome/navidrome_fake_server.h"
#include "service/plex/plex_fakes.h"
#include "service/service_test_support.h"
#include "service/settings/app_settings.h"
#include "shell/hotkeys/hotkey_bloc.h"
#include "shell/hotkeys/hotkey_settings.h"
#include "shell/hotkeys/system_hotkey_service.h"
#include "shell/login_page_switch.h"
#include "shell/qml_engine.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/loopback_only_interceptor.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "support/test_tls.h"
#include "views/dialog_host.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The login page loaded for real in an offscreen window, on real settings and a real hub
// whose requests may only go to loopback; every QML warning fails the test.
class LoginPageQml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before a page exists, so its bindings find the colours on their first evaluation.
        applyThemeSettings(*theme, ThemeSettings{}, true);
        wait(parts.settings().loadAll());
        // Set after loading, which could replace it. With the consent given, a click on a kind
        // leads straight to the form; the consent test takes it back.
        parts.settings().other.agreePrivacyPolicy = true;
        // Added before the hub starts, so that requests made during its start are bound to
        // loopback too.
        for (const auto &client : {hub->client(), hub->secondClient()})
            client->addInterceptor(std::make_shared<LoopbackOnlyInterceptor>());
        finish(hub->init(&parts.settings().musicServer));
        setUpQmlEngine(engine);
        // Warnings are gathered in the list instead and printed with the failure.
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const QQmlError &w : list)
                warnings << w.toString();
        });
        window.resize(1000, 600);
    }
    void TearDown() override
    {
        // The page goes first, so that warnings raised while it is torn down are counted as well.
        // A test that deleted its page earlier has to leave a null pointer here.
        delete page;
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    }

    void show()
    {
        QQmlComponent component(&engine, QUrl(u"qrc:/Tonvale/Pages/qml/login/LoginPage.qml"_qs));
        // Covers errors found while the file is compiled; these are kept by the component.
        for (const QQmlError &e : component.errors())
            warnings << e.toString();
        // The slides jump: what a step changes is in place once its events ran.
        page = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{u"slideDuration"_qs, 0}}));
        ASSERT_NE(page, nullptr) << warnings.join(u'\n').toStdString();
        // An item is drawn and counts as visible only within a window's item tree, so the
        // visibility checks depend on this.
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        window.show();
        // The page creates its own controller; the test takes that one to see exactly what the
        // page sees.
        controller = page->property("controller").value<LoginController *>();
        ASSERT_NE(controller, nullptr);
        settle();
    }
    // Lets the bindings and the machine run (the slides take no time here).
    void settle() { ::settle(); }
    // Items by object name through the item tree (delegates of repeaters and loaders too).
    static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        // Depth first, with the item itself before its children, so the first match in drawing
        // order of the tree is returned. Null means there is none.
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findIn(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const char *name) const
    {
        // Looks through the QObject children first. Items made by repeaters and loaders may be
        // missing there, since their object parent can differ from their visual parent, so the
        // item tree is searched next.
        if (QQuickItem *item = page->findChild<QQuickItem *>(QString::fromLatin1(name)))
            return item;
        return findIn(page, QString::fromLatin1(name));
    }
    void click(const char *name)
    {
        QQuickItem *item = find(name);
        ASSERT_NE(item, nullptr) << name;
        // Emits the signal by name without a mouse event. The position and the enabled state of
        // the item play no part, which is why those are checked separately where they matter.
        ASSERT_TRUE(QMetaObject::invokeMethod(item, "clicked"));
        settle();
    }
    void typeInto(const char *field, const QString &text)
    {
        QQuickItem *input = find(field);
        ASSERT_NE(input, nullptr) << field;
        // Replaces the whole text at once and doesn't run the event loop; a click or settle()
        // afterwards lets the bindings follow.
        input->setProperty("text", text);
    }
    void shoot(const QString &name)
    {
        window.requestUpdate();
        QTest::qWait(100); // only for the picture (no check reads it)
        // Renders the window into an image. A null image means that nothing could be drawn, and
        // that fails the test even though the picture's content isn't compared.
        const QImage shot = window.grabWindow();
        ASSERT_FALSE(shot.isNull());
        shot.save(screenshotPath(name));
    }
    // Puts the machine straight into a state, without a server or an attempt, so that each view of
    // the result panel can be shown.
    void drive(CurrentLoginState state, std::optional<QString> error = std::nullopt,
        QList<QUrl> hosts = {})
    {
        ChangeLoginStateEvent change;
        // Repeats the current kind, because an event without one would clear it and lead back to
        // the choice.
        change.api = controller->bloc().state().api;
        change.state = state;
        change.error = std::move(error);
        // An empty list leaves the field unset, so the event says nothing about hosts.
        if (!hosts.isEmpty())
            change.hosts = hosts;
        controller->bloc().add(change);
        settle();
    }
    QString failureText() const
    {
        // The label may not exist in other states. That gives an empty text, and a comparison then
        // fails with a message instead of crashing.
        QQuickItem *label = find("loginFailureMessage");
        return label ? label->property("text").toString() : QString();
    }

    // Members are destroyed in reverse order. The theme, settings, hub and dialogs stand before
    // the engine so that they outlive the QML objects that use them.
    Registered<Theme> theme{nullptr};
    TempDir dir;
    SettingsParts parts{dir.filePath(u"preferences.ini"_qs), dir.filePath(u"secrets.json"_qs)};
    // Timers on this clock fire when a test fires them, never by themselves. It stands before the
    // hub, which is built with it.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    Registered<MusicServiceHub> hub{timers};
    Registered<LoginPageSwitch> loginSwitch{nullptr};
    Registered<DialogHost> dialogs{nullptr};
    QQmlEngine engine;
    QQuickWindow window;
    // Held as a plain pointer and deleted by hand, in TearDown or earlier in a test.
    QQuickItem *page = nullptr;
    LoginController *controller = nullptr;
    QStringList warnings;
};

} // namespace

TEST_F(LoginPageQml, TheKindChoiceLeadsToTheFormOfThatKind)
{
    show();
    shoot(u"login_connect"_qs);
    // Cancel belongs to adding a server; at a first login there is nothing to go back to.
    EXPECT_FALSE(find("loginCancelButton")->isVisible());
    EXPECT_EQ(find("loginResultPanel")->isVisible(), false);
    click("kind_audioStation");
    EXPECT_EQ(controller->apiName(), u"audioStation"_qs);
    // Index 0 is the choice of the kind, index 1 the form.
    EXPECT_EQ(page->property("pageIndex").toInt(), 1);
    // Audio Station has its own field for address or ID, so the host field is hidden in its
    // favour.
    EXPECT_TRUE(find("qcIdField")->isVisible());
    EXPECT_FALSE(find("hostField")->isVisible());
    EXPECT_EQ(find("loginButton")->property("text").toString(), u"Login"_qs);
    // Only blanks in the Audio Station field: the rule texts show, nothing is sent.
    typeInto("qcIdFieldInput", u"   "_qs);
    click("loginButton");
    EXPECT_EQ(find("qcIdFieldError")->property("text").toString(),
        u"Address or QuickConnect ID cannot be empty"_qs);
    EXPECT_TRUE(find("passwordFieldError")->isVisible());
    // Still idle, so the rules stopped the form before a start reached the machine.
    EXPECT_EQ(controller->stateName(), u"idle"_qs);
    shoot(u"login_form_errors"_qs);

    click("reselectButton");
    EXPECT_EQ(page->property("pageIndex").toInt(), 0);
    // Going back also forgets the kind; the next choice starts afresh.
    EXPECT_TRUE(controller->apiName().isEmpty());
}

TEST_F(LoginPageQml, AKindChosenBeforeThePrivacyPolicyAsksForConsentFirst)
{
    // Taken back before the page is shown, against the value that SetUp gives.
    parts.settings().other.agreePrivacyPolicy = false;
    show();
    click("kind_subsonic");
    ASSERT_TRUE(dialogs->hasContent()) << "the consent dialog opens from the page";
    EXPECT_TRUE(dialogs->contentUrl().toString().contains(u"ConfirmDialog"_qs));
    // While the dialog is open the page stays on the choice and the kind isn't set yet.
    EXPECT_EQ(page->property("pageIndex").toInt(), 0);
    // Closing with true is the consent. The page remembers the kind that was clicked, stores the
    // consent and moves on to the form without a second click.
    dialogs->close(true);
    settle();
    EXPECT_TRUE(parts.settings().other.agreePrivacyPolicy);
    EXPECT_EQ(controller->apiName(), u"subsonic"_qs);
    EXPECT_EQ(page->property("pageIndex").toInt(), 1);
}

TEST_F(LoginPageQml, AddingAServerOffersCancel)
{
    // Called before the page is created, so it opens in the adding mode from the start.
    loginSwitch->showForAdding();
    show();
    EXPECT_TRUE(find("loginCancelButton")->isVisible());
    click("kind_subsonic");
    EXPECT_EQ(find("loginButton")->property("text").toString(), u"Add"_qs);
    click("loginCancelButton");
    // Cancel ends both the page and the adding mode. If the second flag stayed set, the next login
    // would be taken for an added server.
    EXPECT_FALSE(loginSwitch->showLogin());
    EXPECT_FALSE(loginSwitch->addingServer());
}

TEST_F(LoginPageQml, EveryStateOfTheResultPanel)
{
    TestHttpServer server;
    FakeNavidrome navidrome(server);
    // Lets the fake answer the ping, which the successful login at the end of the test needs.
    navidrome.subsonic("ping", {});
    show();
    click("kind_navidrome");

    // A wrong password through the form: the server's reason.
    typeInto("hostFieldInput", server.baseUrl());
    typeInto("usernameFieldInput", u"joe"_qs);
    typeInto("passwordFieldInput", u"wrong"_qs);
    click("loginButton");
    // The answer comes over a real loopback connection, so the test waits for the state; settle()
    // then lets the bindings catch up.
    ASSERT_TRUE(spinUntil([&] { return controller->stateName() == u"fail"_qs; }));
    settle();
    EXPECT_EQ(failureText(), u"Invalid username or password"_qs);
    // With a reason from the server there is no need for the connection's own words, so the detail
    // line is hidden.
    EXPECT_FALSE(find("loginFailureDetail")->isVisible());
    EXPECT_TRUE(find("loginResultPanel")->isVisible());
    // The face stands out from the panel's dark blue.
    EXPECT_GT(find("loginFailureFace")->property("color").value<QColor>().lightnessF(), 0.6);
    shoot(u"login_result_failure"_qs);
    drive(CurrentLoginState::fail, u"Server version too low"_qs);
    EXPECT_EQ(failureText(), u"Server version too low"_qs);
    // What the connection said is shown only beneath the general hint, as it came.
    ChangeLoginStateEvent refused;
    refused.api = controller->bloc().state().api;
    refused.state = CurrentLoginState::fail;
    refused.errorDetail = u"Connection refused <b>here</b>"_qs;
    controller->bloc().add(refused);
    settle();
    EXPECT_EQ(failureText(), u"Please check your network or credentials"_qs);
    EXPECT_TRUE(find("loginFailureDetail")->isVisible());
    EXPECT_EQ(find("loginFailureDetail")->property("text").toString(),
        u"Connection refused <b>here</b>"_qs);
    // The detail contains a bold tag that comes from outside. No item may interpret it as
    // formatted text; the tag has to be readable as typed.
    EXPECT_TRUE(richTextsUnder(page).isEmpty()) << richTextsUnder(page).join(u'|').toStdString();

    // Relogin keeps the texts of the form.
    click("reloginButton");
    EXPECT_EQ(controller->stateName(), u"idle"_qs);
    EXPECT_EQ(find("usernameFieldInput")->property("text").toString(), u"joe"_qs);

    drive(CurrentLoginState::loading);
    // The views of the panel are created on demand, so being found in the tree is the sign that
    // the right one is up.
    EXPECT_NE(find("loginWaitingView"), nullptr);
    shoot(u"login_result_waiting"_qs);

    drive(CurrentLoginState::selectHost, std::nullopt,
        {QUrl(u"http://192.168.1.10"_qs), QUrl(u"http://192.168.1.10:4533"_qs),
            QUrl(u"https://192.168.1.10"_qs)});
    EXPECT_NE(find("addressChoiceView"), nullptr);
    shoot(u"login_result_address_choice"_qs);

    drive(CurrentLoginState::otp);
    QQuickItem *code = find("verificationCodeField");
    ASSERT_NE(code, nullptr);
    // Five digits keep the button off, the sixth turns it on below.
    code->setProperty("text", u"12345"_qs);
    settle();
    EXPECT_FALSE(find("codeContinueButton")->property("enabled").toBool());
    code->setProperty("text", u"123456"_qs);
    settle();
    EXPECT_TRUE(find("codeContinueButton")->property("enabled").toBool());
    shoot(u"login_result_code_entry"_qs);
    // Back: the form with the kind kept.
    click("codeBackButton");
    EXPECT_EQ(controller->stateName(), u"idle"_qs);
    EXPECT_EQ(controller->apiName(), u"navidrome"_qs);

    // Enter in the password field sends the form.
    typeInto("passwordFieldInput", u"hunter2"_qs);
    // Key presses go to the item with the active focus, which needs an active window as well as
    // the focus itself. The fatal check below stops the test before the key would go nowhere.
    window.requestActivate();
    find("passwordFieldInput")->forceActiveFocus();
    ASSERT_TRUE(find("passwordFieldInput")->hasActiveFocus());
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return controller->stateName() == u"success"_qs; }));
    settle();
    EXPECT_NE(find("loginSuccessView"), nullptr);
    shoot(u"login_result_success"_qs);
}

TEST_F(LoginPageQml, ThePlexServerChoice)
{
    TestTls::trustInClients();
    FakePlexAccount account;
    FakePlexMediaServer attic;
    // Attic answers at the fake media server. Cellar and Loft point to port 1 on loopback, where
    // no server of this test listens, so a choice of Cellar has to fail.
    account.resources = {{u"Attic"_qs, u"server"_qs, true, false, u"attic"_qs,
                             attic.connection("local=\"1\" relay=\"0\"")},
        {u"Cellar"_qs, u"server"_qs, true, false, u"cellar"_qs,
            u"<connection protocol=\"https\" address=\"127.0.0.1\" port=\"1\" "
            "uri=\"https://127.0.0.1:1\" local=\"1\" relay=\"0\"/>"_qs},
        // A name with markup ("<b>Loft</b>", escaped in the XML) is shown as it is written.
        {u"&lt;b&gt;Loft&lt;/b&gt;"_qs, u"server"_qs, true, false, u"loft"_qs,
            u"<connection protocol=\"https\" address=\"127.0.0.1\" port=\"1\" "
            "uri=\"https://127.0.0.1:1\" local=\"1\" relay=\"0\"/>"_qs}};
    // Both values are set before the form is sent, as the sign-in uses the settings at that time.
    parts.settings().musicServer.plexAccountBase = account.base();
    parts.settings().musicServer.deviceId = u"device-1"_qs;
    show();
    click("kind_plex");
    typeInto("usernameFieldInput", account.login);
    typeInto("passwordFieldInput", account.password);
    click("loginButton");
    ASSERT_TRUE(
        spinUntil([&] { return controller->stateName() == u"selectPlexServer"_qs; }, 15000));
    settle();
    // The account's first server is marked.
    EXPECT_EQ(controller->selectedPlexServer(), u"Attic"_qs);
    EXPECT_EQ(controller->plexServers().size(), 3);
    // Includes the server name with markup: its tags have to appear as characters.
    EXPECT_TRUE(richTextsUnder(page).isEmpty()) << richTextsUnder(page).join(u'|').toStdString();
    shoot(u"login_result_plex_choice"_qs);

    // A server that answers on none of its addresses: the mark turns red.
    controller->selectPlexServer(u"Cellar"_qs);
    click("plexContinueButton");
    // The probes of the server's addresses wait out their minimum on the hand-moved clock.
    ASSERT_TRUE(spinUntil(
        [&] {
            // Fires the waiting timers on each round of the wait. Without it the probes would
            // never get past their minimum time and the page would stay busy until the 20 seconds
            // run out.
            for (auto *timer : timers->active())
                timer->fire();
            return !controller->plexBusy();
        },
        20000));
    settle();
    EXPECT_TRUE(controller->plexFailed());
    shoot(u"login_result_plex_failed"_qs);
    // Choosing another server takes the failure mark away before a new attempt is made.
    controller->selectPlexServer(u"Attic"_qs);
    EXPECT_FALSE(controller->plexFailed());
}

TEST_F(LoginPageQml, TheConnectionLinesPage)
{
    MusicServerSettings &servers = parts.settings().musicServer;
    // The reference points to the stored entry, so the changes below reach what the controller
    // reads through the settings.
    ServerConfig &config = servers.putServer(configOf(MusicServerType::subsonic,
        {u"http://192.168.1.2:4040/"_qs, u"https://music.example.org/"_qs}));
    config.service = hub->createService(config);
    // Makes the second address the current one, while the first is marked as preferred on
    // cellular. The two lines in the picture thus carry different marks.
    config.service->setHostIndex(1);
    config.hosts[0].cellularPreferred = true;
    ConnectionLinesController lines(config.id, &servers);

    QQmlComponent component(
        &engine, QUrl(u"qrc:/Tonvale/Pages/qml/settings/ConnectionLinesPage.qml"_qs));
    for (const QQmlError &e : component.errors())
        warnings << e.toString();
    // This page takes its controller from the arguments rather than making one, so show() isn't
    // used. The pointer is cast to QObject because the variant must hold that type for QML to
    // receive an object.
    page = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{u"arguments"_qs,
        QVariantMap{{u"extra"_qs, QVariant::fromValue(static_cast<QObject *>(&lines))}}}}));
    ASSERT_NE(page, nullptr) << warnings.join(u'\n').toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    settle();
    auto *list = page->findChild<QQuickItem *>(u"connectionLines"_qs);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 2);
    shoot(u"connection_lines"_qs);
    // The controller is local and ends with this function, before TearDown would delete the page.
    // The bindings must be gone by then.
    delete page; // before the controller it shows
    // Keeps TearDown from deleting the page a second time.
    page = nullptr;
}

TEST_F(LoginPageQml, TypingAConnectionLineTurnsTheHotkeysOff)
{
    UnavailableHotkeyService service;
    HotkeyBloc::Environment env;
    env.service = &service;
    // An empty list of stored actions: the test is about switching off, which needs no hotkey.
    env.storedActions = [] { return QList<HotKeyAction>{}; };
    HotkeyBloc hotkeys(std::move(env));
    HotkeySettings settings(nullptr);
    // The page reaches the hotkey settings through this shared slot, so it has to be filled before
    // the page is created.
    HotkeySettings::currentSlot() = &settings;
    settings.setBloc(&hotkeys);
    // Reads the state anew at each call, which allows it to serve as the condition of a wait.
    const auto disabled = [&hotkeys] { return hotkeyFields(hotkeys.state()).disabled; };

    QQmlComponent component(
        &engine, QUrl(u"qrc:/Tonvale/Pages/qml/settings/ConnectionEditPage.qml"_qs));
    for (const QQmlError &e : component.errors())
        warnings << e.toString();
    page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{u"arguments"_qs, QVariantMap{{u"url"_qs, u"http://192.168.1.2:4040/"_qs}}}}));
    ASSERT_NE(page, nullptr) << warnings.join(u'\n').toStdString();
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    // The field gets the active focus only in an active window, and the switching depends on that
    // focus.
    window.requestActivate();
    // The field takes the focus after the first frame: the hotkeys go off at once.
    EXPECT_TRUE(spinUntil(disabled, 2000));
    // Leaving the field must turn the hotkeys on again, and coming back must turn them off once
    // more, so the switch isn't a one-time effect.
    find("lineUrlField")->setFocus(false);
    EXPECT_TRUE(spinUntil([&] { return !disabled(); }, 2000)) << "the focus left the field";
    find("lineUrlField")->forceActiveFocus();
    EXPECT_TRUE(spinUntil(disabled, 2000));
    delete page; // closing the page with the focus in its field turns them on again
    page = nullptr;
    // The field vanishes without losing the focus in the usual way first. If this case were
    // missed, the hotkeys would stay off after the page is closed.
    EXPECT_TRUE(spinUntil([&] { return !disabled(); }, 2000));
    // The settings object is local, and the shared slot would otherwise keep pointing to it after
    // the test.
    HotkeySettings::currentSlot() = nullptr;
}
