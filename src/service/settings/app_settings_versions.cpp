/*
 * Brings an older store up to version 3 in three ordered steps. Each step first asks begin, which
 * compares the in-memory version with the step's target, so a store at version 1 skips the first
 * step and runs the other two. A step then changes the groups in memory and saves just those it
 * touched. loadAll must have read the groups and the version beforehand.
 */
#include "service/settings/app_settings_versions.h"

#include "core/log/app_logger.h"
#include "service/settings/app_settings.h"

namespace {

// Common head of every step; false when the step has nothing to do.
bool begin(AppSettings &settings, int from)
{
    if (settings.version >= from + 1)
        return false;
    logDebug(QStringLiteral("AppSettingsVersions"),
        QStringLiteral("升级配置文件版本 %1 -> %2").arg(from).arg(from + 1));
    // The version is raised and stored before the step does its work, so a step that finds nothing
    // to convert and returns early is not tried again at the next start.
    settings.version = from + 1;
    settings.saveConfigVersion();
    return true;
}

// A missing key and a value that is not text both give none, so the conversion below never meets
// another JSON type.
std::optional<QString> loginText(const Json &loginInfo, const char *key)
{
    const auto it = loginInfo.find(key);
    if (it == loginInfo.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

void AppSettingsVersions::upgrade(AppSettings &settings)
{
    upgrade0to1(settings);
    upgrade1to2(settings);
    upgrade2to3(settings);
}

void AppSettingsVersions::upgrade0to1(AppSettings &settings)
{
    if (!begin(settings, 0))
        return;
    const LibrarySettings old = settings.library.value();
    // Without a main host there is no server to carry over.
    if (!old.mainHost || old.mainHost->isEmpty())
        return;
    std::vector<HostInfo> hosts{HostInfo{*old.mainHost, false, false, std::nullopt}};
    if (old.bakHost && !old.bakHost->isEmpty())
        hosts.push_back(HostInfo{*old.bakHost, false, false, std::nullopt});

    ServerCredential credential;
    credential.username = old.username.value_or(QString());
    credential.password = old.password.value_or(QString());
    credential.qcId = old.synoConnectId;
    const Json &login = old.loginInfo;
    // Login data is optional: without it the server is still created, with its hosts, user name
    // and password.
    if (login.is_object() && !login.empty()) {
        // The key names differ by server kind. Subsonic and Plex take nothing from the login data.
        switch (old.apiType) {
        case MusicServerType::audioStation:
            credential.cookies = loginText(login, "cookies");
            credential.audioStationToken
                = AudioStationToken{QString(), loginText(login, "deviceId")};
            break;
        case MusicServerType::jellyfin:
        case MusicServerType::emby:
            credential.token = loginText(login, "Token");
            credential.userId = loginText(login, "UserId");
            break;
        case MusicServerType::navidrome: {
            NavidromeToken token;
            token.subsonicSalt = loginText(login, "s").value_or(QString());
            token.subsonicToken = loginText(login, "t").value_or(QString());
            token.username = loginText(login, "u").value_or(QString());
            credential.navidromeToken = token;
            break;
        }
        case MusicServerType::subsonic:
        case MusicServerType::plex:
            break;
        }
    }
    ServerConfig config = ServerConfig::init({credential}, hosts, old.apiType);
    // Not selected explicitly, yet it becomes the current server when none is set.
    AppSettings::addServer(settings.musicServer, std::move(config));
    // Hands the password to the keychain; loadAll blanks the library's copy afterwards.
    settings.saveMusicServerSettings();
}

void AppSettingsVersions::upgrade1to2(AppSettings &settings)
{
    if (!begin(settings, 1))
        return;
    // Only this one value is replaced; another order that the user chose stays.
    if (settings.sort.albumSongSortType == SortType::albumAsc) {
        settings.sort.albumSongSortType = SortType::trackAsc;
        settings.saveSortSettings();
    }
}

void AppSettingsVersions::upgrade2to3(AppSettings &settings)
{
    if (!begin(settings, 2))
        return;
    // Only this exact colour is cleared to none.
    if (settings.theme.playingLyricColor.value() == std::optional<qint64>(0xFFFFFFFFLL)) {
        settings.theme.playingLyricColor = std::optional<qint64>();
        settings.saveThemeSettings();
    }
}
