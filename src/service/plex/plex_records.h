#pragma once

#include "core/settings/settings_json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct XmlElement;

// The records of the Plex account service and of a Plex Media Server's own answers. Readers
// throw ModelReadError for an integer or epoch attribute that is not one.

struct PlexUserProfile
{
    bool autoSelectAudio = false;
    QString defaultAudioLanguage;
    bool autoSelectSubtitle = false;
    QString defaultSubtitleLanguage;
    bool defaultSubtitleAccessibility = false;
    bool defaultSubtitleForced = false;
    bool watchedIndicator = false;

    static PlexUserProfile fromXml(const XmlElement &element);
    Json toJson() const;
    bool operator==(const PlexUserProfile &) const = default;
};

// The account of a sign-in answer. Lives in memory only: it holds the account token.
struct PlexUser
{
    qint64 id = 1;
    QString authToken;
    QDateTime rememberExpiresAt;
    QDateTime joinedAt;
    bool anonymous = false;
    bool guest = false;
    QString country;
    QString locale;
    bool isProtected = false; // "protected"
    bool restricted = false;
    std::optional<QString> email;
    bool emailOnlyAuth = false;
    bool mailingListActive = false;
    QString mailingListStatus;
    bool experimentalFeatures = false;
    std::optional<QString> friendlyName;
    std::optional<QString> thumb;
    QString title;
    QString username;
    QString uuid;
    bool twoFactorEnabled = false;
    bool hasPassword = false;
    bool home = false;
    bool homeAdmin = false;
    qint64 homeSize = 1;
    qint64 maxHomeSize = 15;
    std::optional<PlexUserProfile> profile;

    // The root element of the sign-in answer.
    static PlexUser fromXml(const XmlElement &element);
    // The keys in the order above; the dates as milliseconds since the epoch. Holds the token.
    Json toJson() const;
    bool operator==(const PlexUser &) const = default;
};

// One way to reach a media server.
struct PlexConnection
{
    QString protocol;
    QString address;
    qint64 port = 0;
    QString uri;
    bool local = false;
    bool relay = false;
    bool ipv6 = false;
    // "http://" + address + ":" + port; an IPv6 address goes in brackets. Derived, never saved.
    QString plainUrl;

    static PlexConnection init(QString protocol, QString address, qint64 port, QString uri,
        bool local, bool relay, bool ipv6);
    static PlexConnection fromXml(const XmlElement &element);
    static PlexConnection fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const PlexConnection &) const = default;
};

// One media server (or other device) of the account.
struct PlexResource
{
    // The token of this server. Goes to this server only; blanked in the preferences.
    QString accessToken;
    bool relay = false;
    bool owned = false;
    QString clientIdentifier;
    QString name;
    QString sourceTitle;
    QString provides;
    QDateTime createdAt;
    QString device;
    QString product;
    QString productVersion;
    QString platform;
    QString platformVersion;
    bool httpsRequired = false;
    QDateTime lastSeenAt;
    QString ownerId;
    bool home = false;
    bool presence = false;
    bool dnsRebindingProtection = false;
    bool natLoopbackSupported = false;
    bool publicAddressMatches = false;
    QList<PlexConnection> connections;

    // One "resource" element; its connections are the element children of its first child.
    static PlexResource fromXml(const XmlElement &element);
    // The stored form under "plexResources" (dates as milliseconds).
    static PlexResource fromJson(const Json &json);
    Json toJson() const;
    // Whether the roles include the media server role.
    bool providesServer() const;
    bool operator==(const PlexResource &) const = default;
};

// The stored resource list of a configuration; an entry that cannot be read is skipped.
QList<PlexResource> plexResourcesFromJson(const std::optional<Json> &json);
Json plexResourcesToJson(const QList<PlexResource> &resources);

// The capabilities a media server announces on its root address.
struct PlexServerInfo
{
    bool allowCameraUpload = false;
    bool allowChannelAccess = false;
    bool allowMediaDeletion = false;
    bool allowSharing = false;
    bool allowSync = false;
    bool backgroundProcessing = false;
    bool certificate = false;
    bool companionProxy = false;
    bool diagnostics = false;
    bool eventStream = false;
    QString friendlyName;
    bool hubSearch = false;
    QString machineIdentifier;
    bool multiuser = false;
    bool myPlex = false;
    QString myPlexMappingState;
    QString myPlexSigninState;
    bool myPlexSubscription = false;
    QString myPlexUsername;
    QStringList ownerFeatures;
    bool photoAutoTag = false;
    QString platform;
    QString platformVersion;
    bool pluginHost = false;
    bool readOnlyLibraries = false;
    bool requestParametersInCookie = false;
    QString streamingBrainVersion;
    bool syncEnabled = false;
    qint64 transcoderActiveVideoSessions = 0;
    bool transcoderAudio = false;
    bool transcoderLyrics = false;
    bool transcoderPhoto = false;
    bool transcoderSubtitles = false;
    bool transcoderVideo = false;
    QStringList transcoderVideoBitrates;
    QStringList transcoderVideoQualities;
    QStringList transcoderVideoResolutions;
    QDateTime updatedAt;
    bool updater = false;
    QString version;
    bool voiceSearch = false;

    // The root element of the server's root answer.
    static PlexServerInfo fromXml(const XmlElement &element);
    // "PlexServerInfo{allowCameraUpload: false, ...}" with every field by name.
    QString toString() const;
    bool operator==(const PlexServerInfo &) const = default;
};

// A candidate of a metadata match.
struct PlexMatch
{
    QString guid;
    QString name;
    qint64 score = 0;

    static PlexMatch fromXml(const XmlElement &element);
    bool operator==(const PlexMatch &) const = default;
};

// A metadata agent of the server.
struct PlexAgent
{
    QString identifier;
    QString name;

    static PlexAgent fromXml(const XmlElement &element);
    bool operator==(const PlexAgent &) const = default;
};
