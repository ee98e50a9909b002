/*
 * Checks the login logic from its plain rules up to the running machine. Tables of cases come
 * first, for address candidates, failure outcomes, form rules and the text forms of events. The
 * LoginFixture tests then add events to a real LoginBloc, let it talk to fake servers on loopback,
 * and read the outcome from its state, the settings and the preferences file. A kind has to be
 * chosen before a login, since a start without one has no effect. The fixture's login() sends a
 * start and waits until the machine rests in an answer.
 */
#include "login_fixture.h"

#include "core/i18n/app_locale.h"
#include "pages/login/login_form_rules.h"
#include "service/audio_station/fake_dsm.h"
#include "service/host_address.h"
#include "service/navidrome/navidrome_fake_server.h"
#include "service/plex/plex_fakes.h"
#include "support/log_capture.h"
#include "support/test_tls.h"

namespace {

// Turns the URLs into strings in the same order, so that a failed comparison prints readable
// addresses. An empty list gives an empty list, which is how a text without an address is checked.
QStringList texts(const QList<QUrl> &urls)
{
    QStringList out;
    for (const QUrl &url : urls)
        out << url.toString();
    return out;
}

} // namespace

// --- Address candidates ---

TEST(AddressCandidates, TypedTextsAndKinds)
{
    // The expected lists are ordered: the comparison fails if the same candidates come in another
    // sequence. The order matters to the user of the list too, as a later test takes the first
    // candidate for its login.
    struct Case
    {
        const char *text;
        MusicServerType type;
        QStringList expected;
    };
    const Case cases[] = {
        {"192.168.1.10", MusicServerType::navidrome,
            {"http://192.168.1.10", "http://192.168.1.10:4533", "https://192.168.1.10"}},
        {"192.168.1.10", MusicServerType::jellyfin,
            {"http://192.168.1.10", "http://192.168.1.10:8096", "https://192.168.1.10",
                "https://192.168.1.10:8920"}},
        {"http://192.168.1.10:4533", MusicServerType::navidrome, {"http://192.168.1.10:4533"}},
        {"https://music.example.org", MusicServerType::subsonic, {"https://music.example.org"}},
        // A typed path stays with the plain candidate only.
        {"nas.local/music", MusicServerType::subsonic,
            {"http://nas.local/music", "http://nas.local:4040", "https://nas.local/music"}},
        // A port equal to the scheme's own default counts as none.
        {"http://nas.local:80", MusicServerType::emby,
            {"http://nas.local", "http://nas.local:8096"}},
        {"https://nas.local:443", MusicServerType::audioStation,
            {"https://nas.local", "https://nas.local:5001"}},
        {"nas.local:32400", MusicServerType::plex,
            {"http://nas.local:32400", "https://nas.local:32400"}},
        // Texts that give no address at all.
        {"httpserver:4533", MusicServerType::navidrome, {}},
        {"http://nas.local:port", MusicServerType::navidrome, {}},
        {"", MusicServerType::subsonic, {}},
    };
    for (const Case &c : cases) {
        // Names the typed text in a failure message, as the loop's line number is the same for
        // each case.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(texts(buildAddressCandidates(QString::fromUtf8(c.text), c.type)), c.expected);
    }
}

TEST(AddressCandidates, DefaultPortsByKind)
{
    // These ports are what the candidate lists above are built from. Where the https port is 443,
    // no separate https candidate with a port appears.
    struct Case
    {
        MusicServerType type;
        int http;
        int https;
    };
    const Case cases[] = {
        {MusicServerType::subsonic, 4040, 443},
        {MusicServerType::navidrome, 4533, 443},
        {MusicServerType::jellyfin, 8096, 8920},
        {MusicServerType::emby, 8096, 8920},
        {MusicServerType::audioStation, 5000, 5001},
        {MusicServerType::plex, 32400, 8443},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        EXPECT_EQ(defaultServerPort(c.type, "http"), c.http);
        EXPECT_EQ(defaultServerPort(c.type, "https"), c.https);
        // A scheme other than http and https yields -1, the value QUrl::port() also uses for a
        // missing port.
        EXPECT_EQ(defaultServerPort(c.type, "ftp"), -1);
    }
}

TEST(AddressCandidates, StoredFormAndItsLogLine)
{
    // Set up before the calls below, so that the lines they write are captured.
    LogCapture log;
    // Without a scheme the address becomes http, and an empty path becomes a slash. This is the
    // form in which a login stores its host.
    EXPECT_EQ(assembleAccessUrl("10.0.0.2:4533"), "http://10.0.0.2:4533/");
    EXPECT_EQ(assembleAccessUrl("https://a.example/"), "https://a.example/");
    // The user info stays in the returned address; it is left out in the log line alone.
    EXPECT_EQ(assembleAccessUrl("http://joe:pw@a.example"), "http://joe:pw@a.example/");
    EXPECT_TRUE(log.contains("组装访问地址：http://10.0.0.2:4533/"));
    // User info never reaches the log.
    EXPECT_FALSE(log.contains("pw@"));
}

// --- Outcomes and rules ---

TEST(LoginOutcome, ByErrorKind)
{
    using T = MSExceptionType;
    using S = CurrentLoginState;
    struct Case
    {
        // The flag says whether the failed attempt already carried a code. It decides one kind
        // here: twoFactorRequired without a code leads to the code entry, while with a code it is
        // a failure, so the user isn't sent round in a circle.
        T type;
        bool otpLogin;
        S state;
        // Unset for the two states that ask the user something, as there is no failure to report.
        // Unset and an empty text are different values in the comparison below.
        std::optional<QString> error;
    };
    const Case cases[] = {
        {T::responseParseError, false, S::fail, "Response parse error"},
        {T::serverError, false, S::fail, "Server error"},
        {T::invalidUsernameOrPassword, false, S::fail, "Invalid username or password"},
        {T::unknown, false, S::fail, "Unknown error"},
        {T::missingParameter, false, S::fail, "Missing parameter"},
        {T::clientVersionTooLow, false, S::fail, "Client version too low"},
        {T::serverVersionTooLow, false, S::fail, "Server version too low"},
        {T::unsupportedAuthenticationMethod, false, S::fail, "Unsupported authentication method"},
        {T::insufficientPermissions, false, S::fail, "Insufficient permissions"},
        {T::trialExpired, false, S::fail, "Trial expired"},
        {T::pleaseSelectPlexServer, false, S::selectPlexServer, std::nullopt},
        {T::notFound, false, S::fail, "Not found"},
        {T::twoFactorRequired, false, S::otp, std::nullopt},
        {T::twoFactorRequired, true, S::fail, "Two-factor authentication required"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.type).toStdString());
        const LoginFailureOutcome outcome = loginOutcomeFor(c.type, c.otpLogin);
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.error, c.error);
    }
}

// The server's message wins over the kind's own text unless it is blank. Known phrases are
// translated, and an unknown one is passed on as it came, in whichever language the user has.
TEST(LoginOutcome, ARefusedLoginGivesTheServersReasonInTheUsersLanguage)
{
    struct Case
    {
        const char *language;
        QString serverMessage;
        QString shown;
    };
    // In the first case the final full stop is dropped, so the text matches the known phrase. In
    // the second the two blanks count as no message, and the kind's "Invalid username or password"
    // steps in.
    const Case cases[] = {
        {"en", u"Wrong username or password."_qs, u"Wrong username or password"_qs},
        {"en", u"  "_qs, u"Invalid username or password"_qs},
        {"en", u"Account locked until tomorrow"_qs, u"Account locked until tomorrow"_qs},
        {"zhCn", u"Wrong username or password"_qs, u"用户名或密码错误"_qs},
        {"es", u"Invalid username or password"_qs, u"Usuario o contraseña no válidos"_qs},
        {"zhHant", u"Account locked until tomorrow"_qs, u"Account locked until tomorrow"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverMessage.toStdString() + " in " + c.language);
        // The outcome function takes no language, so it reads the translation installed here. It
        // must be in place before the call.
        installAppTranslation(QString::fromLatin1(c.language));
        const LoginFailureOutcome outcome
            = loginOutcomeFor(MSExceptionType::invalidUsernameOrPassword, false, c.serverMessage);
        EXPECT_EQ(outcome.state, CurrentLoginState::fail);
        EXPECT_EQ(outcome.error, c.shown);
    }
    // The kinds' own texts are translated too.
    installAppTranslation(u"zhHant"_qs);
    // No server message is passed here, so the text comes from the error kind.
    EXPECT_EQ(
        loginOutcomeFor(MSExceptionType::serverVersionTooLow, false).error, u"伺服器版本過低"_qs);
    // The translation outlives this test. Later tests compare English texts and would fail if
    // another language stayed installed.
    installAppTranslation(u"en"_qs);
}

TEST(LoginFormRules, ValidationByKind)
{
    using K = MusicServerType;
    const QString none;
    struct Case
    {
        // Unset stands for a form without a chosen kind.
        std::optional<K> api;
        LoginFormTexts texts;
        QStringList refused; // fields in the order host, qcId, username, password
    };
    // Jellyfin and Emby accept an empty password, the other kinds listed here don't. Two blanks
    // count as a host for Subsonic, but three blanks are refused as an Audio Station ID.
    const Case cases[] = {
        {K::jellyfin, {"h", "", "joe", ""}, {}},
        {K::emby, {"h", "", "joe", ""}, {}},
        {K::navidrome, {"h", "", "joe", ""}, {"password"}},
        {K::subsonic, {"", "", "", ""}, {"host", "username", "password"}},
        // Blanks pass the host field but not the Audio Station field.
        {K::subsonic, {"  ", "", "joe", "pw"}, {}},
        {K::audioStation, {"", "   ", "joe", "pw"}, {"qcId"}},
        {K::audioStation, {"", "myds", "joe", "pw"}, {}},
        // Plex asks for no address.
        {K::plex, {"", "", "anna", "pw"}, {}},
        // No kind: user name and password only, the password required.
        {std::nullopt, {"", "", "joe", ""}, {"password"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.api ? enumName(*c.api).toStdString() : "none");
        const LoginFormErrors errors = validateLoginForm(c.api, c.texts);
        // Collects the names of the fields that have an error in a fixed order, so one comparison
        // shows both a missing error and an extra one.
        QStringList refused;
        if (errors.host)
            refused << "host";
        if (errors.qcId)
            refused << "qcId";
        if (errors.username)
            refused << "username";
        if (errors.password)
            refused << "password";
        EXPECT_EQ(refused, c.refused);
    }
    // With the four texts empty, Audio Station complains about its own address field, and Subsonic
    // below about the host field. The two fields have different messages.
    const LoginFormErrors all = validateLoginForm(K::audioStation, {});
    EXPECT_EQ(all.qcId, "Address or QuickConnect ID cannot be empty");
    EXPECT_EQ(all.username, "Username cannot be empty");
    EXPECT_EQ(all.password, "Password cannot be empty");
    EXPECT_EQ(validateLoginForm(K::subsonic, {}).host, "Host address cannot be empty");
    // Plex shows neither address field, in line with its validation, which demands no address.
    EXPECT_FALSE(showsHostField(K::plex));
    EXPECT_FALSE(showsQcIdField(K::plex));
    EXPECT_TRUE(showsHostField(K::emby));
    EXPECT_TRUE(showsQcIdField(K::audioStation));
}

TEST(LoginEvents, TextFormsMaskTheSecrets)
{
    StartLoginEvent start;
    start.host = "http://h";
    start.username = "joe";
    start.password = "hunter2";
    start.otpCode = "123456";
    const QString text = start.toString();
    // The event's text form may end up in logs, so neither the password nor the code may appear in
    // it.
    EXPECT_FALSE(text.contains("hunter2"));
    EXPECT_FALSE(text.contains("123456"));
    // The comparison stops right after "password: ", so the test doesn't depend on how the mask
    // looks.
    EXPECT_TRUE(text.startsWith("StartLoginEvent { otpLogin: false, host: http://h, qcId: , "
                                "username: joe, password: "));
    ChangeLoginStateEvent change;
    change.api = MusicServerType::navidrome;
    change.state = CurrentLoginState::selectHost;
    change.hosts = QList<QUrl>{QUrl("http://a"), QUrl("https://a")};
    // Fields that were never set are written as "null", which keeps them apart from empty values.
    EXPECT_EQ(change.toString(),
        "ChangeLoginStateEvent { api: MusicServerType.navidrome, state: "
        "CurrentLoginState.selectHost, hosts: [http://a, https://a], error: null, directMode: "
        "null}");
}

// --- The machine ---

TEST_F(LoginFixture, KindChangesKeepTheStateAndClearTheError)
{
    // Puts the machine into a failure without a server. Nothing waits for this event by itself:
    // choose() adds its own event afterwards and waits for emby, and by then this one has been
    // handled.
    ChangeLoginStateEvent failWith;
    failWith.api = MusicServerType::subsonic;
    failWith.state = CurrentLoginState::fail;
    failWith.error = "Server error";
    failWith.directMode = false;
    bloc->add(failWith);
    choose(MusicServerType::emby);
    EXPECT_EQ(bloc->state().state, CurrentLoginState::fail);
    EXPECT_FALSE(bloc->state().error);
    EXPECT_FALSE(bloc->state().directMode);
    EXPECT_TRUE(bloc->state().updated);
    // Reselect: no kind.
    bloc->add(ChangeLoginStateEvent{});
    // An event without a kind clears the kind. A plain state change therefore has to repeat the
    // current kind if it is to be kept.
    ASSERT_TRUE(spinUntil([&] { return !bloc->state().api; }));
    // Entering the page starts over.
    bloc->add(EnterLoginPageEvent{});
    ASSERT_TRUE(spinUntil([&] { return bloc->state() == LoginState{}; }));
    // Entering the page stops playback once, because the fixture isn't adding a server here.
    EXPECT_EQ(stops, 1);
}

TEST_F(LoginFixture, StartWithoutAKindDoesNothing)
{
    bloc->add(StartLoginEvent{false, "127.0.0.1:1", "", "joe", "pw", std::nullopt, std::nullopt});
    // There is no condition to wait for when nothing should happen, so the event loop simply runs
    // for 50 ms to give a wrong reaction time to show.
    spinUntil([] { return false; }, 50);
    // The list holds each state the machine has announced, so even a short loading state would be
    // noticed.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(bloc->service());
}

TEST_F(LoginFixture, AddingAServerKeepsPlayingUntilTheLoginSucceeds)
{
    TestHttpServer server;
    FakeNavidrome navidrome(server);
    // Read by the machine through a callback, so it has to be set before the page is entered. With
    // it, entering leaves the playback alone.
    adding = true;
    bloc->add(EnterLoginPageEvent{});
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(stops, 0);
    choose(MusicServerType::navidrome);
    EXPECT_EQ(login(server.baseUrl(), "joe", "wrong"), CurrentLoginState::fail);
    // A failed attempt must not interrupt the music of the server in use. The stop comes with the
    // success below.
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(login(server.baseUrl(), "joe", "hunter2"), CurrentLoginState::success);
    EXPECT_EQ(stops, 1);
}

TEST_F(LoginFixture, NavidromeLoginStoresTheServerWithoutItsSecrets)
{
    TestHttpServer server;
    FakeNavidrome navidrome(server);
    navidrome.subsonic("ping", {});
    choose(MusicServerType::navidrome);
    // Changes the direct mode ahead of the login. The value has to survive the attempt and arrive
    // in the stored server.
    ChangeLoginStateEvent direct;
    direct.api = MusicServerType::navidrome;
    direct.directMode = false;
    bloc->add(direct);
    // Two values that differ from the expected end: the format must change from aac to mp3, while
    // the limit of 9 must still be there afterwards.
    settings().transform.transcodeFormats = AudioFormat::aac;
    settings().transform.downloadLimit = 9;

    ASSERT_EQ(login(server.baseUrl(), "joe", "hunter2"), CurrentLoginState::success);
    // Loading has passed by the time login() returns, so it is looked up in the recorded states
    // and not in the current one.
    EXPECT_TRUE(seen.contains(CurrentLoginState::loading));
    ASSERT_EQ(settings().musicServer.servers().size(), 1u);
    const ServerConfig &stored = settings().musicServer.servers().front();
    EXPECT_EQ(settings().musicServer.currentServerId, stored.id);
    EXPECT_EQ(stored.serverType, MusicServerType::navidrome);
    EXPECT_FALSE(stored.directMode);
    ASSERT_EQ(stored.hosts.size(), 1u);
    // The base address has no final slash, the stored one does, as with assembleAccessUrl.
    EXPECT_EQ(stored.hosts[0].url, server.baseUrl() + "/");
    EXPECT_TRUE(stored.hosts[0].canModify);
    // The hub must hand out the very service object that the login used, not a second one for the
    // same server.
    EXPECT_EQ(hub.currentService(), bloc->service());
    EXPECT_FALSE(bloc->oldServerId());
    // Only the transcoding format follows from the kind.
    EXPECT_EQ(settings().transform.transcodeFormats, AudioFormat::mp3);
    EXPECT_EQ(settings().transform.downloadLimit, 9);
    EXPECT_TRUE(settings().dataFetch.incrementalSync);

    const QByteArray prefs = preferencesText();
    // Proves that the server was written to the file. Without this, the two checks that follow
    // would also pass on an empty file.
    EXPECT_TRUE(prefs.contains("music_server"));
    EXPECT_FALSE(prefs.contains("hunter2"));
    EXPECT_FALSE(prefs.contains(navidrome.token.toUtf8()));
}

TEST_F(LoginFixture, ABareAddressAsksWhichLineToUseAndThatLineIsStored)
{
    TestHttpServer server;
    FakeNavidrome navidrome(server);
    navidrome.subsonic("ping", {});
    choose(MusicServerType::navidrome);
    // The port is typed but the scheme is not, which leaves two candidates and makes the machine
    // ask.
    const QString bare = "127.0.0.1:" + QString::number(server.port());
    // With a port there is one http and one https candidate.
    ASSERT_EQ(login(bare, "joe", "hunter2"), CurrentLoginState::selectHost);
    EXPECT_EQ(texts(bloc->state().hosts), QStringList({"http://" + bare, "https://" + bare}));
    EXPECT_EQ(bloc->savedUsername(), "joe");
    // The question comes before any login request, so the password hasn't been sent to an address
    // the user didn't pick.
    EXPECT_EQ(navidrome.logins, 0);

    // The answer carries no host text, just the chosen URL. User name and password come back from
    // the machine, which kept them from the first start.
    StartLoginEvent chosen;
    chosen.username = bloc->savedUsername();
    chosen.password = bloc->savedPassword();
    chosen.selectedUrl = bloc->state().hosts.first();
    // Goes through start() so that the mark moves. Otherwise settle() could return at once with
    // the selectHost state that is still resting from the first step.
    start(chosen);
    ASSERT_EQ(settle(), CurrentLoginState::success);
    EXPECT_EQ(settings().musicServer.servers().front().hosts.front().url, "http://" + bare + "/");
}

TEST_F(LoginFixture, FailuresEndInFailWithTheirMessage)
{
    LogCapture log;
    TestHttpServer server;
    FakeNavidrome navidrome(server);
    choose(MusicServerType::navidrome);
    // Wrong password: the server's reason.
    EXPECT_EQ(login(server.baseUrl(), "joe", "wrong"), CurrentLoginState::fail);
    EXPECT_EQ(bloc->state().error, u"Invalid username or password"_qs);
    // A reason from the server stands alone; the detail is kept for connection failures.
    EXPECT_FALSE(bloc->state().errorDetail);
    EXPECT_TRUE(log.contains("登录失败："));
    EXPECT_FALSE(log.contains("wrong"));
    // No address at all.
    EXPECT_EQ(login("http", "joe", "pw"), CurrentLoginState::fail);
    // No error text is set, so the page falls back to its general hint. The cause is found in the
    // log.
    EXPECT_FALSE(bloc->state().error);
    EXPECT_TRUE(log.contains("未找到可用的访问地址"));
    // Nobody listening: the general hint, the transport's own words only as the detail.
    EXPECT_EQ(login("http://127.0.0.1:1", "joe", "pw"), CurrentLoginState::fail);
    EXPECT_FALSE(bloc->state().error);
    // Fatal on failure, because the next check reads the value.
    ASSERT_TRUE(bloc->state().errorDetail);
    EXPECT_FALSE(bloc->state().errorDetail->isEmpty());
    EXPECT_TRUE(settings().musicServer.servers().empty());
    EXPECT_FALSE(preferencesText().contains("music_server") && preferencesText().contains("joe"));
}

TEST_F(LoginFixture, ADoubleStartLogsInOnce)
{
    TestHttpServer server;
    FakeNavidrome navidrome(server);
    navidrome.subsonic("ping", {});
    choose(MusicServerType::navidrome);
    const StartLoginEvent twice{
        false, server.baseUrl(), "", "joe", "hunter2", std::nullopt, std::nullopt};
    start(twice);
    // Added directly after the first, with no run of the event loop between them, and without
    // start(), so the mark stays at the first attempt. A second attempt would show as two logins
    // at the fake server.
    bloc->add(twice);
    ASSERT_EQ(settle(), CurrentLoginState::success);
    EXPECT_EQ(navidrome.logins, 1);
    EXPECT_EQ(settings().musicServer.servers().size(), 1u);
}

TEST_F(LoginFixture, AudioStationAsksForTheCodeAndRepeatsTheAttempt)
{
    FakeDsm dsm(FakeDsm::Dsm::seven);
    dsm.otp = FakeDsm::Otp::on;
    choose(MusicServerType::audioStation);
    // The host stays empty: Audio Station takes a plain address in the same field as a
    // QuickConnect ID.
    ASSERT_EQ(login("", "alice", "secret", dsm.base()), CurrentLoginState::otp);
    // Kept to prove further down that the right code went to this same service and didn't begin a
    // new attempt.
    const std::shared_ptr<MusicService> asked = bloc->service();

    // A wrong code ends the attempt with the server's refusal; the next code goes to the same
    // attempt.
    StartLoginEvent code;
    // Just the flag and the code are set. User name, password and address come from the attempt
    // that is still held.
    code.otpLogin = true;
    code.otpCode = "000000";
    start(code);
    ASSERT_EQ(settle(), CurrentLoginState::fail);
    EXPECT_TRUE(bloc->state().error);

    code.otpCode = dsm.otpCode;
    start(code);
    ASSERT_EQ(settle(), CurrentLoginState::success);
    EXPECT_EQ(bloc->service(), asked);
    const ServerConfig &stored = settings().musicServer.servers().front();
    // What was typed is stored with the credential, so an address in that field is kept there as
    // well.
    EXPECT_EQ(stored.currentCredential()->qcId, dsm.base());
    // Audio Station and Plex get the whole transcoding group anew.
    EXPECT_EQ(settings().transform, TransformSettings{});
    // The opposite of Navidrome, where the login leaves this on.
    EXPECT_FALSE(settings().dataFetch.incrementalSync);
    EXPECT_FALSE(preferencesText().contains("secret"));
}

TEST_F(LoginFixture, AQuickConnectIdGoesWithoutAddresses)
{
    choose(MusicServerType::audioStation);
    // The relay lookup is not on loopback: the attempt fails, but it was made with the ID.
    login("", "alice", "secret", "myds-id");
    // The service outlives the failed attempt, which is what lets the test look at the
    // configuration it was made with.
    ASSERT_TRUE(bloc->service());
    // An ID isn't turned into address candidates; it is handed on as it was typed.
    EXPECT_TRUE(bloc->service()->config().hosts.empty());
    EXPECT_EQ(bloc->service()->config().currentCredential()->qcId, "myds-id");
}

TEST_F(LoginFixture, PlexAsksForAServerThenTheChoiceLogsIn)
{
    // Has to come before the first request, because the fake servers' test certificate would be
    // refused otherwise.
    TestTls::trustInClients();
    FakePlexAccount account;
    FakePlexMediaServer attic;
    account.resources
        = {{"Attic", "server", true, false, "attic", attic.connection("local=\"1\" relay=\"0\"")}};
    // Sends the account requests to the fake account server instead of the public service.
    settings().musicServer.plexAccountBase = account.base();
    settings().musicServer.deviceId = "device-1";
    settings().transform.downloadLimit = 7;
    choose(MusicServerType::plex);
    // The hidden host field's text is no address for Plex.
    ASSERT_EQ(login("http://127.0.0.1:9", account.login, account.password),
        CurrentLoginState::selectPlexServer);
    EXPECT_EQ(account.signIns, 1);
    // The account's first server is already selected while the user is still being asked.
    EXPECT_EQ(bloc->service()->config().selectedPlexResourceName, "Attic");

    // The media server expects the token that belongs to this resource, so it must be told before
    // the connection is made.
    attic.expectedToken = account.resourceToken(account.resources[0]);
    ASSERT_TRUE(valueOf(bloc->service()->connect(), 20000));
    // Connecting and finishing are called here directly, in the order a choice on the page needs:
    // the service must be connected before the login is completed and stored.
    finish(bloc->onLoginSuccess());
    ASSERT_TRUE(spinUntil([&] { return bloc->state().state == CurrentLoginState::success; }));
    // The 7 set above is gone, as Plex gets the transcoding group anew. With Navidrome the limit
    // was left as it was.
    EXPECT_EQ(settings().transform.downloadLimit, 2);
    EXPECT_TRUE(settings().transform.saveWhenStreaming);
    EXPECT_FALSE(preferencesText().contains(account.password.toUtf8()));
}
