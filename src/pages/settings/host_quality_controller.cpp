/*
 * Shows and changes the quality override of the one address picked by server id and host text. The
 * two are set separately and in either order; until both match a configured address, found() is
 * false and choose does nothing. No pointer is kept between calls: each one looks the address up
 * again, so removed servers are noticed.
 */
#include "pages/settings/host_quality_controller.h"

#include "pages/settings/audio_quality_list.h"
#include "service/settings/app_settings.h"

HostQualityController::HostQualityController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
}

void HostQualityController::setServerId(const QString &id)
{
    if (id == m_serverId)
        return;
    m_serverId = id;
    Q_EMIT changed();
}

void HostQualityController::setHost(const QString &host)
{
    if (host == m_host)
        return;
    m_host = host;
    Q_EMIT changed();
}

HostInfo *HostQualityController::address() const
{
    ServerConfig *server = m_settings.musicServer.server(m_serverId);
    if (!server)
        return nullptr;
    // By reference, so that choose writes into the settings and not into a copy. With duplicate
    // urls the first one wins.
    for (HostInfo &info : server->hosts) {
        if (info.url == m_host)
            return &info;
    }
    return nullptr;
}

bool HostQualityController::followsDefault() const
{
    const HostInfo *info = address();
    return !info || !info->audioQuality;
}

QVariantList HostQualityController::qualities() const
{
    const HostInfo *info = address();
    // A missing address and one without an override give the same rows; found() tells them apart.
    return audioQualityRows(
        info && info->audioQuality ? *info->audioQuality : AudioQuality::unknown);
}

void HostQualityController::choose(int quality)
{
    HostInfo *info = address();
    if (!info)
        return;
    if (quality < 0) {
        info->audioQuality.reset();
    } else {
        // Checked before the cast; a number above the last quality is dropped without a save or a
        // signal.
        if (quality > int(AudioQuality::higher))
            return;
        info->audioQuality = static_cast<AudioQuality>(quality);
    }
    m_settings.saveMusicServerSettings();
    Q_EMIT changed();
}
