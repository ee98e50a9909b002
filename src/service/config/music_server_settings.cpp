/*
 * Holds the configured servers and the client identity, and turns both into JSON and back. Each
 * configuration carries a raw pointer to its owning group, so copying, assigning and inserting all
 * finish by pointing the stored configurations at this object. Reading passes each entry through
 * putServer, which keeps ids unique in the list. Services are held by shared pointer and can
 * outlive the group, so the destructor has them release it first.
 */
#include "service/config/music_server_settings.h"

#include "core/log/app_logger.h"
#include "service/music_service.h"

QString OnHostChangedEvent::toString() const
{
    return QStringLiteral("OnHostChangedEvent { isFirst: ")
        % (isFirst ? QStringLiteral("true") : QStringLiteral("false")) % QStringLiteral(" }");
}

// The callbacks onChanged and onHostChanged start out empty in a copy. Its configurations share
// their service objects with the source, because only the shared pointers are copied.
MusicServerSettings::MusicServerSettings(const MusicServerSettings &other)
    : deviceId(other.deviceId)
    , clientName(other.clientName)
    , clientVersion(other.clientVersion)
    , device(other.device)
    , deviceName(other.deviceName)
    , osVersion(other.osVersion)
    , currentServerId(other.currentServerId)
    , onCellular(other.onCellular)
    , plexAccountBase(other.plexAccountBase)
    , m_servers(other.m_servers)
{
    adoptServers();
}

// The target keeps its own callbacks. A new data member must be added here and in the copy
// constructor, or it is silently lost in copies.
MusicServerSettings &MusicServerSettings::operator=(const MusicServerSettings &other)
{
    if (this == &other)
        return *this;
    deviceId = other.deviceId;
    clientName = other.clientName;
    clientVersion = other.clientVersion;
    device = other.device;
    deviceName = other.deviceName;
    osVersion = other.osVersion;
    currentServerId = other.currentServerId;
    onCellular = other.onCellular;
    plexAccountBase = other.plexAccountBase;
    m_servers = other.m_servers;
    adoptServers();
    return *this;
}

MusicServerSettings::~MusicServerSettings()
{
    for (ServerConfig &config : m_servers)
        if (config.service)
            config.service->releaseSettings(this);
}

void MusicServerSettings::adoptServers()
{
    for (ServerConfig &config : m_servers)
        config.settings = this;
}

MusicServerSettings MusicServerSettings::fromJson(const Json &json)
{
    MusicServerSettings s;
    s.deviceId = jsonRequiredText(json, "deviceId");
    s.clientName = jsonRequiredText(json, "clientName");
    s.clientVersion = jsonRequiredText(json, "clientVersion");
    s.device = jsonRequiredText(json, "device");
    s.deviceName = jsonRequiredText(json, "deviceName");
    s.osVersion = jsonText(json, "osVersion", QString());
    const std::optional<QString> storedCurrent = jsonOptText(json, "currentServerId");
    if (jsonHas(json, "servers")) {
        const Json &list = json.at("servers");
        if (!list.is_array())
            throw SettingsReadError(QStringLiteral("\"servers\" is not a list"));
        int index = 0;
        for (const Json &entry : list) {
            // One broken configuration must not cost the user every other server.
            try {
                // An id that occurs twice leaves one configuration: the later entry wins but takes
                // the place of the earlier one.
                s.putServer(ServerConfig::fromJson(entry));
            } catch (const std::exception &e) {
                logError(QStringLiteral("AppSettings"),
                    QStringLiteral("跳过无法读取的服务器配置 %1: %2")
                        .arg(index)
                        .arg(QString::fromUtf8(e.what())));
            }
            // Skipped entries count too, so the logged number is the zero-based position in the
            // stored list.
            ++index;
        }
    }
    // With no readable server the current id stays unset, even if one was stored. A stored id is
    // not looked up here, so currentServer() can still return null when that server was skipped.
    if (!s.m_servers.empty())
        s.currentServerId = storedCurrent ? storedCurrent : std::optional(s.m_servers.front().id);
    return s;
}

Json MusicServerSettings::toJson(SecretForm form) const
{
    Json j = Json::object();
    j["deviceId"] = jsonValue(deviceId);
    j["clientName"] = jsonValue(clientName);
    j["clientVersion"] = jsonValue(clientVersion);
    j["device"] = jsonValue(device);
    j["deviceName"] = jsonValue(deviceName);
    j["osVersion"] = jsonValue(osVersion);
    j["currentServerId"] = jsonValue(currentServerId);
    Json list = Json::array();
    for (const ServerConfig &config : m_servers)
        list.push_back(config.toJson(form));
    j["servers"] = list;
    return j;
}

// The pointer leads into the vector and holds only until a configuration is added or removed.
ServerConfig *MusicServerSettings::server(const QString &id)
{
    for (ServerConfig &config : m_servers) {
        if (config.id == id)
            return &config;
    }
    return nullptr;
}

ServerConfig *MusicServerSettings::currentServer()
{
    return currentServerId ? server(*currentServerId) : nullptr;
}

ServerConfig &MusicServerSettings::putServer(ServerConfig config)
{
    // At this point the group still holds the old entry with this id, if there is one.
    if (config.service)
        config.service->handOverLoginState(config, this);
    ServerConfig *put = server(config.id);
    if (put) {
        *put = std::move(config);
        // The assignment also copied the owner of the incoming configuration, which may be null or
        // another group.
        put->settings = this;
    } else {
        m_servers.push_back(std::move(config));
        adoptServers(); // the vector may have moved every configuration
        put = &m_servers.back();
    }
    return *put;
}

bool MusicServerSettings::operator==(const MusicServerSettings &other) const
{
    // The fields kept in memory only (onCellular, plexAccountBase and the callbacks) do not count.
    return deviceId == other.deviceId && clientName == other.clientName
        && clientVersion == other.clientVersion && device == other.device
        && deviceName == other.deviceName && osVersion == other.osVersion
        && currentServerId == other.currentServerId && m_servers == other.m_servers;
}
