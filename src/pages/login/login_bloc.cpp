/*
 * Drives a login as a state machine fed by events. A start event launches runLogin, a coroutine
 * that turns the form's texts into a service, awaits its login step and reports back by adding
 * change events, so the state is emitted in just two places, onChange and onEnter. A one-time code
 * or a chosen address arrives as a further start event that builds on what the earlier attempt
 * left in the members. m_attemptRunning admits one attempt at a time, and m_closed makes later
 * events and late answers count for nothing. After a successful step, onLoginSuccess stores the
 * server before it announces success.
 */
#include "pages/login/login_bloc.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "service/config/music_server_settings.h"
#include "service/host_address.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

const QString kTag = QStringLiteral("LoginBloc");
const QString kMask = QStringLiteral("******");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

template <typename T> QString optionalText(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("null");
    // The type is tested at compile time, so enumText is instantiated just for types that are not
    // a string, a bool or a URL.
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, bool>)
        return boolText(*value);
    else if constexpr (std::is_same_v<T, QUrl>)
        return value->toString();
    else
        return enumText(*value);
}

// An absent list reads "null" and an empty one "[]", which keeps "leave the hosts" and "clear the
// hosts" apart in the text.
QString hostsText(const std::optional<QList<QUrl>> &hosts)
{
    if (!hosts)
        return QStringLiteral("null");
    QStringList texts;
    for (const QUrl &url : *hosts)
        texts << url.toString();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

HostInfo loginHost(const QString &text)
{
    return HostInfo{assembleAccessUrl(text), true, false, std::nullopt};
}

// The server's reason for refusing a user name or password: in the user's language when it is
// one the app knows, else as the server wrote it; the general one when the server gave none.
QString refusedLoginText(const QString &serverMessage)
{
    // The macro marks the texts for extraction and leaves them as plain literals, so the
    // translation happens at each call, in the language then in use.
    static const char *const known[] = {
        QT_TRANSLATE_NOOP("LoginBloc", "Wrong username or password"),
        QT_TRANSLATE_NOOP("LoginBloc", "Invalid username or password"),
    };
    // Full stops at the end are dropped for the comparison: "Wrong username or password." still
    // matches the first known text.
    QString reason = serverMessage.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    // Also reached when the server sent just blanks or full stops.
    if (reason.isEmpty())
        return QCoreApplication::translate("LoginBloc", "Invalid username or password");
    for (const char *text : known) {
        if (reason.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate("LoginBloc", text);
    }
    // An unknown reason goes out with its own punctuation, trimmed of outer blanks only.
    return serverMessage.trimmed();
}

} // namespace

QString ChangeLoginStateEvent::toString() const
{
    return QStringLiteral("ChangeLoginStateEvent { api: ") + optionalText(api)
        + QStringLiteral(", state: ") + optionalText(state) + QStringLiteral(", hosts: ")
        + hostsText(hosts) + QStringLiteral(", error: ") + optionalText(error)
        + QStringLiteral(", directMode: ") + optionalText(directMode) + QStringLiteral("}");
}

QString StartLoginEvent::toString() const
{
    // The mask has a fixed length, so it does not give away how long the password is; for the
    // code, "null" still tells that none was sent.
    return QStringLiteral("StartLoginEvent { otpLogin: ") + boolText(otpLogin)
        + QStringLiteral(", host: ") + host + QStringLiteral(", qcId: ") + qcId
        + QStringLiteral(", username: ") + username + QStringLiteral(", password: ") + kMask
        + QStringLiteral(", otpCode: ") + (otpCode ? kMask : QStringLiteral("null"))
        + QStringLiteral(", selectedUrl: ") + optionalText(selectedUrl) + QStringLiteral("}");
}

// Two kinds are no failure but a next step for the user: selectPlexServer and, on a first attempt,
// otp. Both carry no message.
LoginFailureOutcome loginOutcomeFor(
    MSExceptionType type, bool otpLogin, const QString &serverMessage)
{
    const auto failWith = [](const char *text) {
        return LoginFailureOutcome{
            CurrentLoginState::fail, QCoreApplication::translate("LoginBloc", text)};
    };
    switch (type) {
    case MSExceptionType::responseParseError:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Response parse error"));
    case MSExceptionType::serverError:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Server error"));
    case MSExceptionType::invalidUsernameOrPassword:
        return {CurrentLoginState::fail, refusedLoginText(serverMessage)};
    case MSExceptionType::unknown:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Unknown error"));
    case MSExceptionType::missingParameter:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Missing parameter"));
    case MSExceptionType::clientVersionTooLow:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Client version too low"));
    case MSExceptionType::serverVersionTooLow:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Server version too low"));
    case MSExceptionType::unsupportedAuthenticationMethod:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Unsupported authentication method"));
    case MSExceptionType::insufficientPermissions:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Insufficient permissions"));
    case MSExceptionType::trialExpired:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Trial expired"));
    case MSExceptionType::pleaseSelectPlexServer:
        return {CurrentLoginState::selectPlexServer, std::nullopt};
    case MSExceptionType::notFound:
        return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Not found"));
    // A server that asks for a code gets the code view, unless this attempt already carried one;
    // then asking again would loop, so it ends as a failure.
    case MSExceptionType::twoFactorRequired:
        if (otpLogin)
            return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Two-factor authentication required"));
        return {CurrentLoginState::otp, std::nullopt};
    }
    // The switch has no default, which lets compilers warn about an unhandled kind; this line
    // catches values outside the listed ones.
    return failWith(QT_TRANSLATE_NOOP("LoginBloc", "Unknown error"));
}

// The transform settings follow the type passed in, while the suggestion and sync settings follow
// the server the hub reports as current. The new server therefore has to be stored before this is
// called.
void applyServerTypeDefaults(MusicServerType type, AppSettings &settings, MusicServiceHub &hub)
{
    switch (type) {
    case MusicServerType::subsonic:
    case MusicServerType::navidrome:
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
        // Changes this one field and keeps the rest of the group, unlike the reset below, which
        // puts the whole group back to its defaults.
        settings.transform.transcodeFormats = AudioFormat::mp3;
        break;
    case MusicServerType::audioStation:
    case MusicServerType::plex:
        settings.transform = TransformSettings{};
        break;
    }
    settings.saveTransformSettings();

    const std::shared_ptr<MusicService> current = hub.currentService();
    const MusicServerType currentType = hub.currentServerType();
    // The suggestion type is touched just for a current service in direct mode, and then for two
    // kinds; otherwise the user's choice stays as it is.
    if (current && current->directMode()) {
        if (currentType == MusicServerType::subsonic) {
            settings.personalization.homeSuggestionType = HomeSuggestionType::album;
            settings.savePersonalization();
        } else if (currentType == MusicServerType::emby) {
            settings.personalization.homeSuggestionType = HomeSuggestionType::song;
            settings.savePersonalization();
        }
    }

    // Overwrites the earlier value either way: a current navidrome server gives true, a subsonic
    // or audioStation one gives false.
    settings.dataFetch.incrementalSync
        = currentType != MusicServerType::subsonic && currentType != MusicServerType::audioStation;
    settings.saveDataFetchSettings();
}

LoginBloc::LoginBloc(Environment environment, QObject *parent)
    : Bloc(QStringLiteral("LoginBloc"), LoginState{}, parent)
    , m_env(std::move(environment))
{
}

LoginBloc::~LoginBloc()
{
    close();
}

// Nothing is cancelled here. The flag makes onEvent drop further events and makes runLogin stop
// right after its await.
void LoginBloc::close()
{
    m_closed = true;
}

MusicServiceHub &LoginBloc::hub() const
{
    return m_env.hub ? *m_env.hub : MusicServiceHub::instance();
}

AppSettings &LoginBloc::settings() const
{
    return m_env.settings ? *m_env.settings : AppSettings::instance();
}

// The start event runs detached, so this handler returns at the login's first suspension and
// change events are handled while the attempt is out. runLogin takes its event by value because
// the reference held here does not outlive the call.
void LoginBloc::onEvent(const LoginEvent &event)
{
    if (m_closed)
        return;
    std::visit(
        [this](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, EnterLoginPageEvent>)
                onEnter();
            else if constexpr (std::is_same_v<E, ChangeLoginStateEvent>)
                onChange(e);
            else
                runDetached(this, runLogin(e));
        },
        event);
}

// State, hosts and direct mode keep their value when the event leaves them out, but the kind and
// both error texts are overwritten even by an absent value. A sender that wants to keep the kind
// must copy it into the event; an empty event clears it.
void LoginBloc::onChange(const ChangeLoginStateEvent &event)
{
    LoginState next = state();
    next.updated = true;
    if (event.state)
        next.state = *event.state;
    if (event.hosts)
        next.hosts = *event.hosts;
    if (event.directMode)
        next.directMode = *event.directMode;
    next.api = event.api;
    next.error = event.error;
    next.errorDetail = event.errorDetail;
    emitState(std::move(next));
}

void LoginBloc::onEnter()
{
    // Adding a further server leaves the music playing until a login to it succeeds.
    const bool adding = m_env.addingServer && m_env.addingServer();
    if (!adding && m_env.stopPlayback)
        m_env.stopPlayback();
    // A fresh state has updated false, so listeners can tell it from a later idle one; it also
    // clears the kind and the hosts and turns direct mode back on.
    emitState(LoginState{});
}

void LoginBloc::changeState(CurrentLoginState next)
{
    ChangeLoginStateEvent change;
    // Copied because onChange would otherwise clear the kind. The error fields stay absent on
    // purpose of the same rule: any earlier message disappears.
    change.api = state().api;
    change.state = next;
    add(change);
}

// Without arguments the state becomes fail with no text, which leaves the wording to whoever shows
// it.
void LoginBloc::fail(std::optional<QString> error, std::optional<QString> detail)
{
    ChangeLoginStateEvent change;
    change.api = state().api;
    change.state = CurrentLoginState::fail;
    change.error = std::move(error);
    change.errorDetail = std::move(detail);
    add(change);
}

// Prepares a service, either the one kept from the previous step or a new one, then awaits its
// login step and translates the result into a change event. Everything after the await must first
// check that the bloc still exists.
QCoro::Task<void> LoginBloc::runLogin(StartLoginEvent event)
{
    // A second start while one attempt is out (a double click: the loading state only takes
    // effect after this handler) would log in twice.
    if (!state().api || state().state == CurrentLoginState::loading || m_attemptRunning)
        co_return;
    // Taken once, since the kind in the state can change while the attempt is out.
    const MusicServerType api = *state().api;
    // From here each early return has to clear the flag itself, or the guard above would refuse
    // every later start.
    m_attemptRunning = true;
    changeState(CurrentLoginState::loading);

    std::shared_ptr<MusicService> service;
    // A code belongs to the login that asked for it, and its event brings no name or password; the
    // kept service still holds them, so the code is put into that service's credential.
    if (event.otpLogin && event.otpCode && m_service) {
        service = m_service;
        if (ServerCredential *credential = service->config().currentCredential())
            credential->otpCode = event.otpCode;
    } else {
        std::vector<HostInfo> hosts;
        // Tells whether the user typed an address. Plex never has one here, and for Audio Station
        // a dot or colon decides: "nas.local" and "nas:5000" are addresses, "mynas" is an ID. An
        // ID goes on with no hosts and travels in the credential's qcId.
        const bool addressed = api != MusicServerType::plex
            && (api != MusicServerType::audioStation || event.qcId.contains(QLatin1Char('.'))
                || event.qcId.contains(QLatin1Char(':')));
        // A chosen address skips the candidate search, which could otherwise find several again
        // and ask once more.
        if (event.selectedUrl) {
            hosts.push_back(loginHost(event.selectedUrl->toString()));
        } else if (addressed) {
            const QString text = api == MusicServerType::audioStation ? event.qcId : event.host;
            const QList<QUrl> candidates = buildAddressCandidates(text, api);
            // With several candidates the attempt ends here and the user picks one. The name and
            // password are kept so that the next start event can repeat them together with
            // selectedUrl.
            if (candidates.size() > 1) {
                m_savedUsername = event.username;
                m_savedPassword = event.password;
                m_attemptRunning = false;
                ChangeLoginStateEvent change;
                change.api = api;
                change.state = CurrentLoginState::selectHost;
                change.hosts = candidates;
                add(change);
                co_return;
            }
            if (candidates.isEmpty()) {
                logWarning(kTag, QStringLiteral("未找到可用的访问地址"));
                m_attemptRunning = false;
                fail();
                co_return;
            }
            hosts.push_back(loginHost(candidates.constFirst().toString()));
        }

        ServerCredential credential;
        credential.username = event.username;
        credential.password = event.password;
        if (api == MusicServerType::audioStation)
            credential.qcId = event.qcId;
        // Creating the configuration or the service may throw; caught here, it becomes an ordinary
        // failed state and the running flag is released.
        try {
            ServerConfigOptions options;
            options.directMode = state().directMode;
            ServerConfig config = ServerConfig::init({credential}, hosts, api, options);
            service = hub().createService(config);
        } catch (...) {
            logError(kTag, QStringLiteral("登录失败：") + errorText(std::current_exception()));
            m_attemptRunning = false;
            fail();
            co_return;
        }
        // An earlier attempt's service is dropped without further calls.
        m_service = service;
    }

    // The bloc can be destroyed while the login step is out. The local service pointer keeps the
    // service alive for the call, and self tells afterwards whether members may be touched.
    const QPointer<LoginBloc> self(this);
    std::exception_ptr error;
    bool loggedIn = false;
    try {
        loggedIn = co_await service->loginStep();
    } catch (...) {
        // Kept rather than handled on the spot, so that success and failure pass the same checks
        // below; a co_await is not allowed inside a handler either.
        error = std::current_exception();
    }
    // The order matters: m_closed is a member and may be read only once self is known to be alive.
    if (!self || m_closed)
        co_return;
    m_attemptRunning = false;
    // A newer attempt took over while this one was out.
    if (service != m_service)
        co_return;
    // A step that returns false without throwing is a failure with no message.
    if (!error) {
        if (loggedIn)
            co_await onLoginSuccess();
        else
            fail();
        co_return;
    }

    logError(kTag, QStringLiteral("登录失败：") + errorText(error));
    if (const std::optional<MSErrorInfo> info = msErrorInfo(error)) {
        QString serverMessage;
        try {
            // Rethrowing is how the stored exception gets its type back. Any type other than
            // HttpFailure leaves the message empty, and a refused login then shows the general
            // text.
            std::rethrow_exception(error);
        } catch (const HttpFailure &failure) {
            serverMessage = failure.message;
        } catch (...) {
        }
        const LoginFailureOutcome outcome
            = loginOutcomeFor(info->type, event.otpLogin, serverMessage);
        // Not sent through fail(), because the outcome may be a next step such as otp or
        // selectPlexServer.
        ChangeLoginStateEvent change;
        change.api = api;
        change.state = outcome.state;
        change.error = outcome.error;
        add(change);
        co_return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        // The transport's own words are no message for people: the general hint, with them
        // beneath it.
        fail(std::nullopt,
            failure.message.isEmpty() ? httpFailureKindName(failure.kind) : failure.message);
    } catch (...) {
        fail();
    }
}

// Does its work without suspending. The success state is requested last, when the server and its
// defaults are already saved.
QCoro::Task<void> LoginBloc::onLoginSuccess()
{
    logDebug(kTag, QStringLiteral("登录成功，正在初始化音乐库"));
    if (!m_service)
        co_return;
    MusicServerSettings *servers = hub().settings();
    // Read before addServer makes the new server the current one; afterwards the previous ID would
    // be lost.
    m_oldServerId = servers ? servers->currentServerId : std::nullopt;
    // A server added beside the one in use takes over playback only now.
    if (m_env.addingServer && m_env.addingServer() && m_env.stopPlayback)
        m_env.stopPlayback();
    if (servers) {
        // A copy is stored, and it is given the service that has just logged in, so the entry
        // shares that session instead of needing another login.
        ServerConfig stored = m_service->config();
        stored.service = m_service;
        AppSettings::addServer(*servers, std::move(stored), true);
    }
    if (state().api)
        applyServerTypeDefaults(*state().api, settings(), hub());
    logDebug(kTag, QStringLiteral("初始化完成"));
    changeState(CurrentLoginState::success);
}
