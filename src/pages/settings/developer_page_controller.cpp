/*
 * Serves the log level, the audio device list and the clearing of the local database tables. The
 * level is read from and saved to the shared settings, while devices come from the playback
 * notifier, whose changes are passed on as this object's changed(). Clearing runs as a detached
 * coroutine: confirmAndClear asks first, then clearLocalTables deletes and reports success as a
 * bool. Choosing a device goes to the current player and only works if that is an MpvAudioPlayer.
 */
#include "pages/settings/developer_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/playback_info_notifier.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QVariantMap>

DeveloperPageController::DeveloperPageController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
    , m_info(CurrentInstance<PlaybackInfoNotifier>::find())
{
    // The notifier may be absent; the device list is then empty and no device changes are
    // reported.
    if (m_info)
        connect(m_info, &PlaybackInfoNotifier::changed, this, &DeveloperPageController::changed);
}

bool DeveloperPageController::debugMode() const
{
    // A level that was never chosen counts as INFO.
    return m_settings.other.debugMode.value_or(false);
}

QVariantList DeveloperPageController::logLevels()
{
    // The values are the two results of debugMode(), so the page can match the current level to
    // its entry.
    return {QVariantMap{{QStringLiteral("value"), false}, {QStringLiteral("label"), "INFO"}},
        QVariantMap{{QStringLiteral("value"), true}, {QStringLiteral("label"), "DEBUG"}}};
}

QVariantList DeveloperPageController::audioDevices() const
{
    QVariantList rows;
    if (!m_info)
        return rows;
    // The selected row is found by comparing device names; if the current name is not in the list,
    // no row is selected.
    for (const AudioDeviceInfo &device : m_info->audioDevices())
        rows << QVariantMap{{QStringLiteral("name"), device.name},
            {QStringLiteral("label"), device.description},
            {QStringLiteral("selected"), device.name == m_info->audioDevice()}};
    return rows;
}

void DeveloperPageController::chooseLogLevel(const QVariant &debug)
{
    // An invalid or null value means that nothing was chosen. toBool() would turn it into false
    // and so switch the level to INFO.
    if (!debug.isValid() || debug.isNull())
        return;
    AppSettings &settings = m_settings;
    settings.other.debugMode = debug.toBool();
    settings.saveOtherSettings();
    Q_EMIT changed();
    showSuccessToast(QCoreApplication::translate(
        "DeveloperPage", "Saved successfully, effective on next launch"));
}

void DeveloperPageController::clearDatabaseCache()
{
    // The caller returns at once; the question and the deletion go on in the coroutine.
    runDetached(this, confirmAndClear());
}

QCoro::Task<void> DeveloperPageController::confirmAndClear()
{
    // Without a host the question cannot be asked, so nothing is deleted.
    DialogHost *host = CurrentInstance<DialogHost>::find();
    if (!host)
        co_return;
    // The page can be closed while the dialog is open, and the coroutine does not keep the
    // controller alive. self is tested after the wait, before clearLocalTables is called on this
    // object.
    QPointer<DeveloperPageController> self(this);
    ConfirmDialog dialog;
    dialog.type = DialogType::warning;
    dialog.title = QCoreApplication::translate("DeveloperPage", "Warning");
    // The songs forget their downloaded files, which stay on disk: that is said before.
    dialog.message = QCoreApplication::translate("DeveloperPage",
        "The songs forget their cached and downloaded files, saved lyrics, lyric offsets and "
        "play progress, and the playlists their own order. The files stay on disk, shown as "
        "not downloaded. Continue Operation?");
    dialog.confirmText = QCoreApplication::translate("DeveloperPage", "Confirm");
    dialog.cancelText = QCoreApplication::translate("DeveloperPage", "Cancel");
    const ConfirmOutcome outcome = co_await confirm(*host, dialog);
    if (!self || !outcome.confirmed)
        co_return;
    if (co_await clearLocalTables())
        showSuccessToast(QCoreApplication::translate("DeveloperPage", "Operation successful"));
    else
        showErrorToast();
}

QCoro::Task<bool> DeveloperPageController::clearLocalTables()
{
    try {
        // The tables are cleared one after the other. If the songs fail, the playlists are left
        // untouched; if the playlists fail, the songs are already cleared and the result is still
        // false.
        co_await deleteAllLocalSongInfos();
        co_await deleteAllLocalPlaylists();
        co_return true;
    } catch (...) {
        // The exception is turned into text inside the handler, because std::current_exception()
        // gives it only while it is being handled.
        logError(QStringLiteral("DeveloperPage"),
            QStringLiteral("清除数据库缓存失败：") + errorText(std::current_exception()));
    }
    co_return false;
}

void DeveloperPageController::selectAudioDevice(const QString &name)
{
    PlayerManager *manager = playerManager();
    // The cast gives null for another kind of player as well as for no player, and the choice is
    // then ignored.
    auto *local = manager ? qobject_cast<MpvAudioPlayer *>(manager->currentPlayer()) : nullptr;
    if (local)
        local->setAudioDevice(name);
}
