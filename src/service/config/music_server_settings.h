#pragma once

#include "service/config/server_config.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A service moved to another line; isFirst when it is the main line now.
struct OnHostChangedEvent
{
    bool isFirst = false;

    bool operator==(const OnHostChangedEvent &) const = default;
    // "OnHostChangedEvent { isFirst: true }"
    QString toString() const;
};

// The "music_server" settings group: the client identity every server is told, all server
// configurations and the one in use.
class MusicServerSettings
{
public:
    static constexpr const char *key = "music_server";

    QString deviceId;
    QString clientName;
    QString clientVersion;
    QString device;
    QString deviceName;
    QString osVersion;
    std::optional<QString> currentServerId;
    bool onCellular = false; // in memory
    // Base address of the Plex account service, empty for Plex's own; in memory (tests name a
    // loopback one).
    QString plexAccountBase;
    std::function<void()> onChanged; // in memory
    // Called when a service switches to another line; in memory.
    std::function<void(const OnHostChangedEvent &)> onHostChanged;

    MusicServerSettings() = default;
    // The services of the configurations work on copies from then on.
    ~MusicServerSettings();
    MusicServerSettings(const MusicServerSettings &other);
    MusicServerSettings &operator=(const MusicServerSettings &other);

    // Reads the stored object; one server that cannot be read is skipped with a log line.
    static MusicServerSettings fromJson(const Json &json);
    Json toJson(SecretForm form = SecretForm::included) const;

    // The configurations in map order.
    const std::vector<ServerConfig> &servers() const { return m_servers; }
    std::vector<ServerConfig> &servers() { return m_servers; }
    ServerConfig *server(const QString &id);
    ServerConfig *currentServer();
    // Puts the configuration under its id (replacing one with the same id) and makes this
    // group its owner.
    ServerConfig &putServer(ServerConfig config);

    bool operator==(const MusicServerSettings &other) const;

private:
    void adoptServers();
    std::vector<ServerConfig> m_servers;
};
