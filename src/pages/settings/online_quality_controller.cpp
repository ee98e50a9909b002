/*
 * Builds the rows for streaming quality and transcode format from the transform settings and
 * writes the picks back. Rows carry enum values as plain ints, which the choose methods check and
 * cast back before they store, save and emit changed. The format rows also depend on the type of
 * the current server, which is looked up again on each read.
 */
#include "pages/settings/online_quality_controller.h"

#include "core/util/current_instance.h"
#include "pages/settings/audio_quality_list.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

// Empty when there is no hub, when the hub has no settings, or when no server is current.
std::optional<MusicServerType> currentServerType()
{
    MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    const ServerConfig *config
        = hub && hub->settings() ? hub->settings()->currentServer() : nullptr;
    if (!config)
        return std::nullopt;
    return config->serverType;
}

// The format goes out as the int that chooseFormat() casts back, and the selection is compared
// with the stored format at the time the row is built.
QVariantMap formatRow(AudioFormat format, const QString &label, const QString &description)
{
    return {{QStringLiteral("format"), int(format)}, {QStringLiteral("label"), label},
        {QStringLiteral("description"), description},
        {QStringLiteral("selected"), AppSettings::instance().transform.transcodeFormats == format}};
}

} // namespace

OnlineQualityController::OnlineQualityController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

QVariantList OnlineQualityController::qualities() const
{
    return audioQualityRows(m_settings.transform.wifiOnlineAudioQuality);
}

bool OnlineQualityController::dlnaCompatibleMode() const
{
    return m_settings.transform.dlnaCompatibleMode;
}

void OnlineQualityController::setDlnaCompatibleMode(bool on)
{
    AppSettings &settings = m_settings;
    settings.transform.dlnaCompatibleMode = on;
    settings.saveTransformSettings();
    Q_EMIT changed();
}

QVariantList OnlineQualityController::formats() const
{
    QVariantList rows{formatRow(AudioFormat::mp3, QStringLiteral("MP3"), QString())};
    const std::optional<MusicServerType> type = currentServerType();
    // An empty optional equals no enum value, so without a server both tests fail and MP3 is the
    // only row. Navidrome gets MP3, OPUS and AAC in that order; Jellyfin gets MP3 and AAC.
    if (type == MusicServerType::navidrome)
        rows << formatRow(AudioFormat::opus, QStringLiteral("OPUS"), QString());
    if (type == MusicServerType::subsonic || type == MusicServerType::navidrome
        || type == MusicServerType::jellyfin || type == MusicServerType::emby) {
        rows << formatRow(AudioFormat::aac, QStringLiteral("AAC"),
            QCoreApplication::translate("OnlineQualityPage",
                "The AAC format may require additional server configuration to play properly."));
    }
    return rows;
}

void OnlineQualityController::chooseQuality(int quality)
{
    // The range is checked before the cast, with higher as the upper bound; a quality added after
    // it in the enum would be refused until this test is moved.
    if (quality < 0 || quality > int(AudioQuality::higher))
        return;
    const auto chosen = static_cast<AudioQuality>(quality);
    AppSettings &settings = m_settings;
    settings.transform.wifiOnlineAudioQuality = chosen;
    settings.saveTransformSettings();
    Q_EMIT changed();
}

void OnlineQualityController::chooseFormat(int format)
{
    const auto chosen = static_cast<AudioFormat>(format);
    // Accepts the three formats whatever the current server is, so a stored OPUS stays in force
    // after a change to Jellyfin, where no row is then selected.
    if (chosen != AudioFormat::mp3 && chosen != AudioFormat::aac && chosen != AudioFormat::opus)
        return;
    AppSettings &settings = m_settings;
    settings.transform.transcodeFormats = chosen;
    settings.saveTransformSettings();
    Q_EMIT changed();
}
