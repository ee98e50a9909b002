#pragma once

#include "core/bloc/bloc.h"
#include "service/model/enums.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AppSettings;
class MusicService;
class MusicServiceHub;

// --- Events ---

struct EnterLoginPageEvent
{
    bool operator==(const EnterLoginPageEvent &) const = default;
    QString toString() const { return QStringLiteral("EnterLoginPageEvent"); }
};

// Every field may be absent; an absent kind or error clears the present one.
struct ChangeLoginStateEvent
{
    std::optional<MusicServerType> api;
    std::optional<CurrentLoginState> state;
    std::optional<QList<QUrl>> hosts;
    std::optional<QString> error;
    // What the transport said (its own words, untranslated): shown beneath the message.
    std::optional<QString> errorDetail;
    std::optional<bool> directMode;
    bool operator==(const ChangeLoginStateEvent &) const = default;
    QString toString() const;
};

struct StartLoginEvent
{
    bool otpLogin = false; // the attempt only carries a one-time code
    QString host;
    QString qcId; // Audio Station: an address or a QuickConnect ID
    QString username;
    QString password;
    std::optional<QString> otpCode;
    std::optional<QUrl> selectedUrl; // the address chosen among several
    bool operator==(const StartLoginEvent &) const = default;
    // The password and the code are masked.
    QString toString() const;
};

using LoginEvent = std::variant<EnterLoginPageEvent, ChangeLoginStateEvent, StartLoginEvent>;

// --- State ---

struct LoginState
{
    // False for the starting value (LoginInitial), true for every state made afterwards
    // (LoginUpdated): the page listeners react only to the latter.
    bool updated = false;
    CurrentLoginState state = CurrentLoginState::idle;
    std::optional<QString> error;
    std::optional<QString> errorDetail;
    bool directMode = true;
    std::optional<MusicServerType> api;
    QList<QUrl> hosts;
    bool operator==(const LoginState &) const = default;
};

// The outcome of a login that failed with a service error (the error-kind table), its message
// in the user's language. A refused user name or password shows the server's reason
// (`serverMessage`, translated when it is one of the known ones).
struct LoginFailureOutcome
{
    CurrentLoginState state = CurrentLoginState::fail;
    std::optional<QString> error;
    bool operator==(const LoginFailureOutcome &) const = default;
};
LoginFailureOutcome loginOutcomeFor(
    MSExceptionType type, bool otpLogin, const QString &serverMessage = QString());

// The settings that follow from the kind of a newly added current server.
void applyServerTypeDefaults(MusicServerType type, AppSettings &settings, MusicServiceHub &hub);

// One login to a music server: the typed address becomes candidate addresses, the kind's
// service logs in, and the configuration is stored as the current server, or the user is
// asked for an address, a Plex server or a one-time code. It shows nothing itself.
class LoginBloc : public Bloc<LoginEvent, LoginState>
{
public:
    struct Environment
    {
        MusicServiceHub *hub = nullptr; // none: the app's
        AppSettings *settings = nullptr; // none: the app's
        // Empties the play queue, stops the player and drops the stored last queue.
        std::function<void()> stopPlayback;
        // The page was opened to add a further server: playback goes on until a login to
        // another server succeeds.
        std::function<bool()> addingServer;
    };

    explicit LoginBloc(Environment environment, QObject *parent = nullptr);
    ~LoginBloc() override;

    // Ends the machine: an attempt that is still out changes nothing when it comes back.
    void close();

    const std::shared_ptr<MusicService> &service() const { return m_service; }
    const std::optional<QString> &oldServerId() const { return m_oldServerId; }
    const QString &savedUsername() const { return m_savedUsername; }
    const QString &savedPassword() const { return m_savedPassword; }
    // True while an attempt is out (from its start event until its answer).
    bool attemptRunning() const { return m_attemptRunning; }

    // Stores the service's configuration as the current server and applies the kind's
    // defaults; the state becomes success. Also run by the Plex server choice.
    QCoro::Task<void> onLoginSuccess();

protected:
    void onEvent(const LoginEvent &event) override;

private:
    void onChange(const ChangeLoginStateEvent &event);
    void onEnter();
    QCoro::Task<void> runLogin(StartLoginEvent event);
    void fail(
        std::optional<QString> error = std::nullopt, std::optional<QString> detail = std::nullopt);
    void changeState(CurrentLoginState state);
    MusicServiceHub &hub() const;
    AppSettings &settings() const;

    Environment m_env;
    std::shared_ptr<MusicService> m_service;
    QString m_savedUsername;
    QString m_savedPassword;
    std::optional<QString> m_oldServerId;
    bool m_attemptRunning = false;
    bool m_closed = false;
};
