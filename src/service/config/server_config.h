#pragma once

#include "core/settings/settings_json.h"
#include "service/model/enums.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MusicServerSettings;
class MusicService;
struct ServerConfig;

// One address of a server. Two are the same address when their urls are equal.
struct HostInfo
{
    QString url;
    bool canModify = true;
    bool cellularPreferred = false;
    std::optional<AudioQuality> audioQuality;

    static HostInfo fromJson(const Json &json);
    Json toJson() const;
    // "HostInfo{url: ..., canModify: true, cellularPreferred: false}"
    QString toString() const;
    bool operator==(const HostInfo &other) const { return url == other.url; }
};

// Navidrome's login answer, kept with the credential.
struct NavidromeToken
{
    QString id;
    bool isAdmin = false;
    QString name;
    QString subsonicSalt;
    QString subsonicToken;
    QString token;
    QString username;

    static NavidromeToken fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const NavidromeToken &) const = default;
};

// Audio Station session: session id and device token.
struct AudioStationToken
{
    QString sid;
    std::optional<QString> did;

    static AudioStationToken fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const AudioStationToken &) const = default;
};

// Whether a JSON form carries the secrets or leaves their values empty (the stored form:
// the secrets themselves live in the keychain).
enum class SecretForm { included, blanked };

// One user's login data on a server.
struct ServerCredential
{
    const ServerConfig *config = nullptr; // owning configuration, in memory
    QString username;
    QString password;
    bool useLegacyPassword = false; // in memory
    std::optional<QString> qcId;
    std::optional<QString> otpCode;
    std::optional<QString> userId;
    std::optional<QString> token;
    std::optional<QString> cookies;
    std::optional<AudioStationToken> audioStationToken;
    std::optional<NavidromeToken> navidromeToken;
    std::optional<QString> avatar;

    static ServerCredential fromJson(const Json &json);
    Json toJson(SecretForm form = SecretForm::included) const;
    // A copy that keeps username, qcId and otpCode, takes `password` (or keeps the old one)
    // and drops everything else.
    ServerCredential withPassword(const std::optional<QString> &newPassword) const;

    // Every secret field with its keychain field name; `value` is the text to store (none
    // when the field holds nothing).
    struct SecretSlot
    {
        QString field;
        std::function<std::optional<QString>()> get;
        std::function<void(const QString &)> set;
    };
    std::vector<SecretSlot> secretSlots();

    bool operator==(const ServerCredential &other) const
    {
        return username == other.username && password == other.password && qcId == other.qcId
            && otpCode == other.otpCode && userId == other.userId && token == other.token
            && cookies == other.cookies && audioStationToken == other.audioStationToken
            && navidromeToken == other.navidromeToken && avatar == other.avatar;
    }
};

// The named values of ServerConfig::init.
struct ServerConfigOptions
{
    bool directMode = false;
    std::optional<Json> info;
    std::optional<QString> username;
    std::optional<QString> nickname;
    std::optional<Json> plexResources;
    std::optional<QString> selectedPlexResourceName;
    std::optional<Json> sections;
    std::optional<QString> selectedSectionKey;
    std::optional<QString> id;
};

// One configured server.
struct ServerConfig
{
    MusicServerSettings *settings = nullptr; // owning group, in memory, set once
    QString id;
    std::optional<QString> nickname;
    MusicServerType serverType = MusicServerType::subsonic;
    bool directMode = false;
    std::vector<HostInfo> hosts;
    // The server information, Plex resources and library sections keep their stored objects;
    // the entity layer reads them into its records.
    std::optional<Json> info;
    QString username;
    std::vector<ServerCredential> credentials; // unique user names, insertion order
    std::optional<Json> plexResources;
    std::optional<QString> selectedPlexResourceName;
    std::optional<Json> sections;
    std::optional<QString> selectedSectionKey;
    // The client of this server, created once by the service factory; in memory only, and not
    // part of the value (equality, stored form).
    std::shared_ptr<MusicService> service;

    // Throws SettingsReadError when neither a user name nor any credential is given.
    static ServerConfig init(const std::vector<ServerCredential> &credentials,
        const std::vector<HostInfo> &hosts, MusicServerType serverType,
        ServerConfigOptions options = {});

    // A new id: the current time in milliseconds, made unique within the process.
    static QString newId();

    ServerConfig() = default;
    ServerConfig(const ServerConfig &other);
    ServerConfig &operator=(const ServerConfig &other);

    static ServerConfig fromJson(const Json &json);
    Json toJson(SecretForm form = SecretForm::included) const;

    ServerCredential *currentCredential();
    const ServerCredential *currentCredential() const;
    // The secrets of the configuration itself (the Plex media servers' tokens), keyed for the
    // keychain under the configuration's user name. Valid until the configuration changes.
    std::vector<ServerCredential::SecretSlot> secretSlots();
    void mergeHosts(const std::vector<HostInfo> &newHosts);
    ServerConfig withPassword(const QString &newPassword) const;
    // Sets the owning group once; a second attempt is ignored.
    void setSettings(MusicServerSettings *owner);

    bool operator==(const ServerConfig &other) const;

private:
    void adoptCredentials();
};
