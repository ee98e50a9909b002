/*
 * Supplies the main settings page with a few switches, the cache limit, the current server id and
 * the state of the sleep timer. Switches and limit live in AppSettings and are saved with their
 * own group; the timer is not kept here but looked up through the player manager on every read.
 * Timer events from the app's bus are passed on as changed, so the page reads the remaining time
 * again.
 */
#include "pages/settings/settings_main_controller.h"

#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "playback/player_manager.h"
#include "playback/stop_timer.h"
#include "service/settings/app_settings.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

const QString settingsViewTag = QStringLiteral("SettingsView");

} // namespace

SettingsMainController::SettingsMainController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
    // Without a bus there is no subscription, and the timer text is then read again only when one
    // of the methods below emits changed.
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_timerChanged = bus->on<StopTimerChangedEvent>(
            this, [this](const StopTimerChangedEvent &) { Q_EMIT changed(); });
}

bool SettingsMainController::saveWhenStreaming() const
{
    return m_settings.transform.saveWhenStreaming;
}

void SettingsMainController::setSaveWhenStreaming(bool on)
{
    AppSettings &settings = m_settings;
    settings.transform.saveWhenStreaming = on;
    // Emitted after the assignment, so listeners already read the new value, but before the save.
    Q_EMIT changed();
    settings.saveTransformSettings();
}

int SettingsMainController::downloadLimit() const
{
    return int(m_settings.transform.downloadLimit);
}

QVariantList SettingsMainController::cacheLimitOptions()
{
    QVariantList options;
    // Doubles from 2 to 128: power 1 gives 1 << 1 = 2 and power 7 gives 1 << 7 = 128, seven rows
    // in all.
    for (int power = 1; power <= 7; ++power) {
        const int value = 1 << power;
        options << QVariantMap{{QStringLiteral("value"), value},
            {QStringLiteral("label"), QString(QString::number(value) + QStringLiteral(" GB"))}};
    }
    return options;
}

bool SettingsMainController::loopMode() const
{
    return m_settings.playMode.loopMode.value();
}

void SettingsMainController::setLoopMode(bool on)
{
    AppSettings &settings = m_settings;
    settings.playMode.loopMode.setValue(on);
    Q_EMIT changed();
    settings.savePlayModeSettings();
}

bool SettingsMainController::autoPlayOnStart() const
{
    return m_settings.player.autoPlayOnStart;
}

void SettingsMainController::setAutoPlayOnStart(bool on)
{
    AppSettings &settings = m_settings;
    settings.player.autoPlayOnStart = on;
    Q_EMIT changed();
    settings.savePlayerSettings();
}

QString SettingsMainController::sleepTimerText() const
{
    const StopTimer *timer = stopTimerOf(playerManager());
    // Without a manager there may be no timer, and a timer may have no remaining time; both end in
    // an empty text.
    const std::optional<qint64> left = timer ? timer->remainingMs() : std::nullopt;
    if (!left)
        return {};
    // Rounds down to whole minutes: 150000 ms shows 2, while 59999 ms gives 0 and so the "About to
    // stop" text.
    const qint64 minutes = *left / 60000;
    if (minutes < 1)
        return QCoreApplication::translate("SettingsPage", "About to stop");
    // The count is passed as the n argument, which fills in %n and lets the translation pick its
    // plural form.
    return QCoreApplication::translate(
        "SettingsPage", "Remaining %n minutes", nullptr, int(minutes));
}

bool SettingsMainController::sleepTimerRunning() const
{
    const StopTimer *timer = stopTimerOf(playerManager());
    return timer && timer->isRunning();
}

QString SettingsMainController::currentServerId() const
{
    return m_settings.musicServer.currentServerId.value_or(QString());
}

void SettingsMainController::chooseDownloadLimit(const QVariant &gigabytes)
{
    const bool chosen = gigabytes.isValid() && !gigabytes.isNull();
    // Logged before the checks, so a pop-up closed without a pick leaves a "null" entry and a
    // refused value is recorded too.
    logInfo(settingsViewTag,
        QStringLiteral("修改缓存限额为：")
            + (chosen ? gigabytes.toString() : QStringLiteral("null")) + QStringLiteral(" GB"));
    if (!chosen)
        return;
    bool ok = false;
    const qint64 value = gigabytes.toLongLong(&ok);
    // Text that is no number, zero and negatives are dropped. Any other whole number is stored,
    // even one that cacheLimitOptions() does not list, such as 3.
    if (!ok || value <= 0)
        return;
    AppSettings &settings = m_settings;
    settings.transform.downloadLimit = value;
    settings.saveTransformSettings();
    Q_EMIT changed();
}

void SettingsMainController::cancelSleepTimer()
{
    // With no timer to cancel, the toast and the signal still follow, so the page gets the same
    // answer either way.
    if (StopTimer *timer = stopTimerOf(playerManager()))
        timer->cancel();
    showSuccessToast(QCoreApplication::translate("SettingsPage", "Timer canceled"));
    Q_EMIT changed();
}
