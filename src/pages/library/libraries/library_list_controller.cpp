/*
 * Lists the configured servers for QML and maps a server kind number to its name and logo. Each
 * read of the rows builds them afresh from the settings, so nothing is cached here; a
 * saved-settings event only emits the change signal, which makes bindings read again. The settings
 * come from the constructor or, failing that, from the hub at each call.
 */
#include "pages/library/libraries/library_list_controller.h"

#include "pages/library/libraries/library_services.h"
#include "service/config/music_server_settings.h"
#include "service/model/enums.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"

#include <QVariantMap>

LibraryServices *&LibraryServices::currentSlot()
{
    // Returned by reference, so the same call both registers and reads the pointer; it is null
    // until something is assigned.
    static LibraryServices *slot = nullptr;
    return slot;
}

LibraryListController::LibraryListController(QObject *parent)
    : LibraryListController(nullptr, parent)
{
}

LibraryListController::LibraryListController(MusicServerSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_saved = bus->on<MusicServerSettingsSavedEvent>(
            this, [this](const MusicServerSettingsSavedEvent &) { Q_EMIT changed(); });
}

MusicServerSettings *LibraryListController::settings() const
{
    // Looked up per call rather than stored, so a hub registered after this object was built is
    // still found.
    if (m_settings)
        return m_settings;
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->settings() : nullptr;
}

QString LibraryListController::kindName(int serverType)
{
    if (serverType < 0 || serverType > static_cast<int>(MusicServerType::plex))
        return {};
    return displayName(static_cast<MusicServerType>(serverType));
}

QString LibraryListController::logoOf(int serverType)
{
    static const char *files[] = {"subsonic_logo.svg", "navidrome_logo.svg", "jellyfin_logo.svg",
        "emby_logo.svg", "audio_station_logo.svg", "plex_logo.svg"};
    // The kind number indexes the array directly, so the six names must stay in enum order and
    // this bound must follow its length.
    if (serverType < 0 || serverType > 5)
        return {};
    return QStringLiteral("qrc:/Tonvale/Pages/assets/images/") + QLatin1String(files[serverType]);
}

QVariantList LibraryListController::rows() const
{
    QVariantList rows;
    MusicServerSettings *s = settings();
    if (!s)
        return rows;
    for (const ServerConfig &config : s->servers()) {
        const int kind = static_cast<int>(config.serverType);
        // An empty alias counts as none and falls back to the kind's name.
        rows << QVariantMap{{QStringLiteral("id"), config.id},
            {QStringLiteral("title"),
                config.nickname && !config.nickname->isEmpty() ? *config.nickname : kindName(kind)},
            {QStringLiteral("logo"), logoOf(kind)},
            {QStringLiteral("using"), s->currentServerId == config.id}};
    }
    return rows;
}
