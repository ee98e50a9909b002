/*
 * Turns each restart event into a state carrying the same three fields, which listeners of the
 * bloc then receive. Event and state share one text format for the log and compare by the same
 * rule.
 */
#include "core/bloc/app_bloc.h"

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString restartText(
    const char *name, bool autoGoHome, bool showToast, const std::optional<QString> &oldServerId)
{
    // With default fields an event reads "RestartAppEvent { autoGoHome: true, showToast: true,
    // oldServerId: null }".
    return QString::fromLatin1(name) + QStringLiteral(" { autoGoHome: ") + flag(autoGoHome)
        + QStringLiteral(", showToast: ") + flag(showToast) + QStringLiteral(", oldServerId: ")
        + oldServerId.value_or(QStringLiteral("null")) + QStringLiteral(" }");
}

} // namespace

QString RestartAppEvent::toString() const
{
    return restartText("RestartAppEvent", autoGoHome, showToast, oldServerId);
}

bool RestartAppEvent::operator==(const RestartAppEvent &other) const
{
    return autoGoHome == other.autoGoHome && showToast == other.showToast
        && oldServerId.value_or(QString()) == other.oldServerId.value_or(QString());
}

QString AppRestarted::toString() const
{
    return restartText("AppRestarted", autoGoHome, showToast, oldServerId);
}

bool AppRestarted::operator==(const AppRestarted &other) const
{
    // The base drops a state equal to the current one, so going from no id to an empty id with the
    // same flags notifies nobody.
    return autoGoHome == other.autoGoHome && showToast == other.showToast
        && oldServerId.value_or(QString()) == other.oldServerId.value_or(QString());
}

AppBloc::AppBloc(QObject *parent)
    : Bloc(QStringLiteral("AppBloc"), AppInitial{}, parent)
{
    // Restarts are rare and matter when reading a log: they are written at debug level.
    setEventLogLevel(LogLevel::debug);
}

void AppBloc::onEvent(const AppEvent &event)
{
    // The variant has this one alternative, so no check is needed; another event type would need a
    // dispatch here.
    const auto &restart = std::get<RestartAppEvent>(event);
    emitState(AppRestarted{restart.autoGoHome, restart.showToast, restart.oldServerId});
}
