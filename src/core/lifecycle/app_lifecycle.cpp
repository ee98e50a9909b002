/*
 * Turns Qt's application states into lifecycle messages and acts on each one. After `install`, a
 * state change goes through `messageFor` into `onLifecycleMessage`, which compares its paused flag
 * with the remembered one, may call the recreate callback, and then fires the event.
 */
#include "core/lifecycle/app_lifecycle.h"

#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"

#include <QGuiApplication>

LifecycleHandler::LifecycleHandler(Recreate recreateHttpClient, QObject *parent)
    : QObject(parent)
    , m_recreate(std::move(recreateHttpClient))
{
}

QString LifecycleHandler::messageFor(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("AppLifecycleState.resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case Qt::ApplicationSuspended:
        return QStringLiteral("AppLifecycleState.paused");
    }
    return QStringLiteral("AppLifecycleState.inactive");
}

QString LifecycleHandler::onLifecycleMessage(const QString &message)
{
    logDebug(QStringLiteral("Global"), QStringLiteral("应用生命周期：") + message);
    const AppLifecycleEvent event{message};
    const bool paused = event.isPaused();
    // The optional is empty before the first message, so that one counts as a change. For resumed,
    // inactive, paused, resumed the callback runs at the first, third and fourth.
    if (!m_previousPaused || *m_previousPaused != paused) {
        if (m_recreate)
            m_recreate();
    }
    m_previousPaused = paused;
    // Fired after the callback, so listeners run once the recreation has been called.
    appEventBus().fire(event);
    return message;
}

void LifecycleHandler::install()
{
    // Without a QGuiApplication the cast gives null and nothing is followed, so the application
    // object must exist first.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) { onLifecycleMessage(messageFor(state)); });
}
