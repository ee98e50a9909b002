#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// A change of the app's lifecycle state, fired on the event bus for every lifecycle message.
// `state` is the message text: "AppLifecycleState.resumed", ".inactive", ".hidden", ".paused"
// or ".detached".
struct AppLifecycleEvent
{
    QString state;
    bool isPaused() const { return state == QLatin1String("AppLifecycleState.paused"); }
    QString toString() const
    {
        return QStringLiteral("AppLifecycleEvent { state: ") + state + QStringLiteral(" }");
    }
    bool operator==(const AppLifecycleEvent &) const = default;
};

// The app's own handler of lifecycle messages: logs the message, recreates the shared HTTP
// client when the paused flag differs from the previous message's (always for the first),
// fires an AppLifecycleEvent and answers the message itself.
class LifecycleHandler : public QObject
{
    Q_OBJECT
public:
    using Recreate = std::function<void()>;
    explicit LifecycleHandler(Recreate recreateHttpClient, QObject *parent = nullptr);

    QString onLifecycleMessage(const QString &message);

    // Follows QGuiApplication::applicationStateChanged from now on.
    void install();

    static QString messageFor(Qt::ApplicationState state);

private:
    Recreate m_recreate;
    std::optional<bool> m_previousPaused;
};
