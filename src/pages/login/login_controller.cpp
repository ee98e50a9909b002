/*
 * Sits between the login page and its LoginBloc. The user's actions become events for the bloc,
 * whose states come back through one listener and are announced as stateChanged, upon which the
 * properties read the bloc's state anew. The choice of a Plex server runs beside that state: the
 * list and the selection live in the service's configuration, progress in two flags, and
 * plexChanged announces them. Stopping playback and restarting the app go through slots that may
 * be empty, in which case nothing happens.
 */
#include "pages/login/login_controller.h"

#include "core/async/detached.h"
#include "pages/login/login_form_rules.h"
#include "pages/login/login_services.h"
#include "service/music_service.h"
#include "service/plex/plex_records.h"
#include "service/settings/app_settings.h"
#include "shell/login_page_switch.h"

#include <QPointer>

// Returns the pointer by reference, so the same call serves to read the slot and to set it; it is
// null until someone does.
LoginServices *&LoginServices::currentSlot()
{
    static LoginServices *slot = nullptr;
    return slot;
}

namespace {

const QString kFormTag = QStringLiteral("LoginForm");

// The hub and the settings stay null, which makes the bloc use the app's own. The lambdas look up
// their slots at each call, so what is registered later still counts.
LoginBloc::Environment loginEnvironment()
{
    LoginBloc::Environment env;
    env.stopPlayback = [] {
        if (LoginServices *services = LoginServices::currentSlot();
            services && services->stopPlayback)
            services->stopPlayback();
    };
    env.addingServer = [] {
        const LoginPageSwitch *loginSwitch = LoginPageSwitch::currentSlot();
        // Without a switch the answer is false, and entering the page then stops playback.
        return loginSwitch && loginSwitch->addingServer();
    };
    return env;
}

} // namespace

LoginController::LoginController(QObject *parent)
    : QObject(parent)
    , m_bloc(std::make_unique<LoginBloc>(loginEnvironment()))
{
    m_bloc->listen(this, [this](const LoginState &state) {
        Q_EMIT stateChanged();
        // The server list comes from the service and not from the state, so its properties need
        // their own signal; a busy or failed mark from an earlier round is cleared with it.
        if (state.state == CurrentLoginState::selectPlexServer) {
            m_plexBusy = false;
            m_plexFailed = false;
            Q_EMIT plexChanged();
        }
        // The starting value is idle too, but has updated false and must not count as the form
        // being shown.
        if (state.updated && state.state == CurrentLoginState::idle)
            Q_EMIT formShown();
    });
}

LoginController::~LoginController()
{
    m_bloc->close();
}

QString LoginController::stateName() const
{
    return enumName(m_bloc->state().state);
}

QString LoginController::apiName() const
{
    const std::optional<MusicServerType> api = m_bloc->state().api;
    return api ? enumName(*api) : QString();
}

// The title for people, whereas apiName gives the value name that chooseKind understands.
QString LoginController::apiTitle() const
{
    const std::optional<MusicServerType> api = m_bloc->state().api;
    return api ? displayName(*api) : QString();
}

QStringList LoginController::hosts() const
{
    QStringList texts;
    for (const QUrl &url : m_bloc->state().hosts)
        texts << url.toString();
    return texts;
}

bool LoginController::showsHostField() const
{
    // The leading colons are needed: the member of the same name hides the free function.
    return ::showsHostField(m_bloc->state().api);
}

bool LoginController::showsQcIdField() const
{
    return ::showsQcIdField(m_bloc->state().api);
}

QStringList LoginController::serverKinds() const
{
    QStringList names;
    for (MusicServerType type : enumValues<MusicServerType>())
        names << enumName(type);
    return names;
}

// Empty until a login attempt has created a service; the rows are parsed from its stored JSON on
// each read.
QVariantList LoginController::plexServers() const
{
    QVariantList rows;
    const std::shared_ptr<MusicService> &service = m_bloc->service();
    if (!service)
        return rows;
    for (const PlexResource &resource : plexResourcesFromJson(service->config().plexResources))
        rows << QVariantMap{
            {QStringLiteral("name"), resource.name}, {QStringLiteral("product"), resource.product}};
    return rows;
}

QString LoginController::selectedPlexServer() const
{
    const std::shared_ptr<MusicService> &service = m_bloc->service();
    if (!service)
        return QString();
    return service->config().selectedPlexResourceName.value_or(QString());
}

void LoginController::enterPage()
{
    m_bloc->add(EnterLoginPageEvent{});
}

// A name that matches no kind is ignored. The event carries just the kind, so an earlier error is
// cleared as well.
void LoginController::chooseKind(const QString &kind)
{
    const std::optional<MusicServerType> type = enumFromName<MusicServerType>(kind);
    if (!type)
        return;
    ChangeLoginStateEvent change;
    change.api = type;
    m_bloc->add(change);
}

void LoginController::reselect()
{
    // An empty event clears the kind and the errors and leaves the view state, hosts and direct
    // mode alone.
    m_bloc->add(ChangeLoginStateEvent{});
}

void LoginController::setDirectMode(bool on)
{
    ChangeLoginStateEvent change;
    // Sent along because an absent kind would be cleared, and switching the mode would throw the
    // user back to the kind choice.
    change.api = m_bloc->state().api;
    change.directMode = on;
    m_bloc->add(change);
}

QVariantMap LoginController::login(
    const QString &host, const QString &qcId, const QString &username, const QString &password)
{
    logInfo(kFormTag, QStringLiteral("点击登录按钮"));
    const LoginFormErrors errors
        = validateLoginForm(m_bloc->state().api, {host, qcId, username, password});
    if (!errors.ok()) {
        logWarning(kFormTag, QStringLiteral("表单验证失败"));
        QVariantMap texts;
        const auto put = [&texts](const char *field, const std::optional<QString> &text) {
            if (text)
                texts.insert(QString::fromLatin1(field), *text);
        };
        put("host", errors.host);
        put("qcId", errors.qcId);
        put("username", errors.username);
        put("password", errors.password);
        return texts;
    }
    StartLoginEvent start;
    start.host = host;
    start.qcId = qcId;
    start.username = username;
    start.password = password;
    m_bloc->add(start);
    // An empty map means that the start event was added, not that the login succeeded; its result
    // arrives through the state.
    return {};
}

void LoginController::backToForm()
{
    ChangeLoginStateEvent change;
    change.api = m_bloc->state().api;
    change.state = CurrentLoginState::idle;
    m_bloc->add(change);
}

void LoginController::submitCode(const QString &code)
{
    // Codes under six characters are dropped silently: "12345" does nothing, "123456" is sent.
    if (m_bloc->state().state == CurrentLoginState::loading || code.size() < 6)
        return;
    StartLoginEvent start;
    start.otpLogin = true;
    start.otpCode = code;
    m_bloc->add(start);
}

// Second half of a login that found several addresses: the name and password come from the bloc,
// which kept them when it asked. With no hosts on offer there is nothing to choose, and the call
// does nothing.
void LoginController::loginWithAddress(const QString &url)
{
    if (m_bloc->state().hosts.isEmpty())
        return;
    StartLoginEvent start;
    start.username = m_bloc->savedUsername();
    start.password = m_bloc->savedPassword();
    start.selectedUrl = QUrl(url);
    m_bloc->add(start);
}

void LoginController::selectPlexServer(const QString &name)
{
    const std::shared_ptr<MusicService> &service = m_bloc->service();
    if (m_plexBusy || !service)
        return;
    m_plexFailed = false;
    // Written straight into the service's configuration, where selectedPlexServer reads it back;
    // the busy check above keeps it from changing during a connection.
    service->config().selectedPlexResourceName = name;
    Q_EMIT plexChanged();
}

void LoginController::connectPlexServer()
{
    if (m_plexBusy)
        return;
    runDetached(this, runPlexConnect());
}

// Connects the service and, when that works, hands over to the bloc's onLoginSuccess, which stores
// the server. An exception, a false answer and an absent service all end as plexFailed.
QCoro::Task<void> LoginController::runPlexConnect()
{
    m_plexBusy = true;
    Q_EMIT plexChanged();
    // The page may go while the connection is out, so self is checked after each await before a
    // member is used; the local pointer keeps the service alive meanwhile.
    const QPointer<LoginController> self(this);
    const std::shared_ptr<MusicService> service = m_bloc->service();
    bool connected = false;
    if (service) {
        try {
            connected = co_await service->connect();
        } catch (...) {
            connected = false;
        }
    }
    if (!self)
        co_return;
    if (connected)
        co_await m_bloc->onLoginSuccess();
    else
        m_plexFailed = true;
    if (!self)
        co_return;
    m_plexBusy = false;
    Q_EMIT plexChanged();
}

// Passes on the ID of the server that was current before this login, which is absent if there was
// none.
void LoginController::enterHome()
{
    if (LoginServices *services = LoginServices::currentSlot(); services && services->restartApp)
        services->restartApp(m_bloc->oldServerId());
}

// Without settings the answer is false, so agreement is never assumed.
bool LoginController::privacyAgreed() const
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    return settings && settings->other.agreePrivacyPolicy;
}

void LoginController::setPrivacyAgreed(bool agreed)
{
    AppSettings *settings = CurrentInstance<AppSettings>::find();
    if (!settings)
        return;
    settings->other.agreePrivacyPolicy = agreed;
    settings->saveOtherSettings();
    Q_EMIT privacyChanged();
}
