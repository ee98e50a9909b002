/*
 * Builds the auto-download choices and writes each change straight to the transform settings. Rows
 * are not cached: sources() and qualities() read the settings on every call, and `changed` makes
 * the page fetch them again. Only the playlists are held here, filled by load() through a detached
 * coroutine; until it finishes, sources() offers just the fixed entries.
 */
#include "pages/settings/auto_download_controller.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "pages/settings/audio_quality_list.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/music_service_ext.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

const QString autoDownloadTag = QStringLiteral("AutoDownloadPage");

QVariantMap sourceRow(const QString &key, const QString &label, const QString &kind)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("label"), label},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("on"),
            AppSettings::instance().transform.autoDownloadSongTypes.contains(key)}};
}

bool currentIsAudioStation()
{
    MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    // With no hub, settings or current server the answer is false, so the frequently played row is
    // still offered.
    const ServerConfig *config
        = hub && hub->settings() ? hub->settings()->currentServer() : nullptr;
    return config && config->serverType == MusicServerType::audioStation;
}

} // namespace

AutoDownloadController::AutoDownloadController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

QVariantList AutoDownloadController::sources() const
{
    QVariantList rows{sourceRow(QStringLiteral("starred_music"),
        QCoreApplication::translate("AutoDownloadPage", "Favorite Songs"),
        QStringLiteral("starred"))};
    if (!currentIsAudioStation()) {
        rows << sourceRow(QStringLiteral("frequently_song"),
            QCoreApplication::translate("AutoDownloadPage", "Frequently Played"),
            QStringLiteral("frequently"));
    }
    for (const Playlist &playlist : m_playlists) {
        // The prefix keeps playlist ids apart from the fixed keys: id 42 is stored as
        // "song_list=42". The key must stay the same between runs, since the on state is found by
        // comparing it with the saved list.
        rows << sourceRow(
            QStringLiteral("song_list=") + playlist.id, playlist.name, QStringLiteral("playlist"));
    }
    return rows;
}

QVariantList AutoDownloadController::qualities() const
{
    return audioQualityRows(m_settings.transform.autoDownloadAudioQuality);
}

void AutoDownloadController::setSource(const QString &key, bool on)
{
    AppSettings &settings = m_settings;
    QStringList &keys = settings.transform.autoDownloadSongTypes;
    if (on) {
        // A key switched on twice is kept once.
        if (!keys.contains(key))
            keys.append(key);
    } else {
        // Removing one entry is enough for keys added here, because the branch above never appends
        // a duplicate.
        keys.removeOne(key);
    }
    settings.saveTransformSettings();
    Q_EMIT changed();
}

void AutoDownloadController::chooseQuality(int quality)
{
    // The number comes from QML, so it is checked before the cast; one outside 0 to `higher`
    // changes and saves nothing.
    if (quality < 0 || quality > int(AudioQuality::higher))
        return;
    AppSettings &settings = m_settings;
    settings.transform.autoDownloadAudioQuality = static_cast<AudioQuality>(quality);
    settings.saveTransformSettings();
    Q_EMIT changed();
}

void AutoDownloadController::load()
{
    runDetached(this, loadPlaylists(this));
}

// Static with a QPointer, because the controller may be destroyed while the request is pending; no
// member is touched before the check below.
QCoro::Task<void> AutoDownloadController::loadPlaylists(QPointer<AutoDownloadController> self)
{
    // The shared pointer in the coroutine frame keeps the service alive during the request.
    const std::shared_ptr<MusicService> service = currentMusicService();
    QList<Playlist> found;
    if (service) {
        try {
            const QList<PlaylistRecord> records = co_await MusicServiceExt::playlistsExt(service);
            for (const PlaylistRecord &record : records)
                found << Playlist{record.playlist.itemId, record.playlist.name};
        } catch (...) {
            const QString failure = errorText(std::current_exception());
            logError(autoDownloadTag, QStringLiteral("读取歌单失败: ") + failure);
        }
    }
    if (!self)
        co_return;
    // Also reached without a service or after a failure: the list is then normally empty and
    // replaces the earlier one, and `loaded` still turns true so that waiting ends.
    self->m_playlists = found;
    self->m_loaded = true;
    Q_EMIT self->changed();
}
