/*
 * Turns one configured server, with its addresses and login data, into JSON and back, and exposes
 * its secrets as slots for a separate store. Reading collects the parts and hands them to init,
 * which settles the id, the user name and the credential list. In the blanked form secrets are
 * written empty but their surrounding objects stay, so that after reading, secretSlots finds the
 * places to fill again. Credentials point back at their configuration, which is why copying is
 * written by hand and ends in adoptCredentials.
 */
#include "service/config/server_config.h"

#include "core/log/app_logger.h"

#include <QDateTime>
#include <QMutex>

namespace {

// The stored number is used directly as the enumerator's value, so reordering the enumerators
// would change the meaning of stored settings.
template <typename E> std::optional<E> optEnum(const Json &json, const char *key)
{
    if (const auto position = jsonOptEnumPosition(json, key, enumCount<E>()))
        return static_cast<E>(*position);
    return std::nullopt;
}

// A blanked secret keeps its key and becomes the empty text; an absent one stays null.
Json secretValue(const std::optional<QString> &value, SecretForm form)
{
    if (!value)
        return Json(nullptr);
    return form == SecretForm::blanked ? Json("") : jsonValue(*value);
}

std::optional<Json> optList(const Json &json, const char *key)
{
    if (!jsonHas(json, key))
        return std::nullopt;
    const Json &list = json.at(key);
    if (!list.is_array())
        throw SettingsReadError(QStringLiteral("\"%1\" is not a list").arg(QString::fromUtf8(key)));
    // The result is dropped; the call is made only to check that the entry is an object.
    for (const Json &entry : list)
        jsonObjectOf(entry, key);
    return list;
}

} // namespace

HostInfo HostInfo::fromJson(const Json &json)
{
    HostInfo h;
    h.url = jsonRequiredText(json, "url");
    // An object without "canModify" counts as modifiable, unlike an address stored as a plain
    // string, which ServerConfig::fromJson reads as not modifiable.
    h.canModify = jsonBool(json, "canModify", true);
    h.cellularPreferred = jsonBool(json, "cellularPreferred", false);
    h.audioQuality = optEnum<AudioQuality>(json, "audioQuality");
    return h;
}

Json HostInfo::toJson() const
{
    Json j = Json::object();
    j["url"] = jsonValue(url);
    j["canModify"] = canModify;
    j["cellularPreferred"] = cellularPreferred;
    // The optional quality is written as null when unset, so "no choice" stays distinct from
    // position 0.
    j["audioQuality"] = audioQuality ? Json(enumPosition(*audioQuality)) : Json(nullptr);
    return j;
}

NavidromeToken NavidromeToken::fromJson(const Json &json)
{
    NavidromeToken t;
    t.id = jsonText(json, "id", QString());
    t.isAdmin = jsonBool(json, "isAdmin", false);
    t.name = jsonText(json, "name", QString());
    t.subsonicSalt = jsonText(json, "subsonicSalt", QString());
    t.subsonicToken = jsonText(json, "subsonicToken", QString());
    t.token = jsonText(json, "token", QString());
    t.username = jsonText(json, "username", QString());
    return t;
}

Json NavidromeToken::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["isAdmin"] = isAdmin;
    j["name"] = jsonValue(name);
    j["subsonicSalt"] = jsonValue(subsonicSalt);
    j["subsonicToken"] = jsonValue(subsonicToken);
    j["token"] = jsonValue(token);
    j["username"] = jsonValue(username);
    return j;
}

AudioStationToken AudioStationToken::fromJson(const Json &json)
{
    AudioStationToken t;
    t.sid = jsonText(json, "sid", QString());
    t.did = jsonOptText(json, "did");
    return t;
}

Json AudioStationToken::toJson() const
{
    Json j = Json::object();
    j["sid"] = jsonValue(sid);
    j["did"] = jsonValue(did);
    return j;
}

// The back pointer `config` stays null here; it is set once the credential is part of a
// configuration and adoptCredentials runs.
ServerCredential ServerCredential::fromJson(const Json &json)
{
    jsonObjectOf(json, "credential");
    ServerCredential c;
    c.username = jsonText(json, "username", QString());
    c.password = jsonText(json, "password", QString());
    c.qcId = jsonOptText(json, "qcId");
    c.userId = jsonOptText(json, "userId");
    c.otpCode = jsonOptText(json, "otpCode");
    c.token = jsonOptText(json, "token");
    c.cookies = jsonOptText(json, "cookies");
    c.avatar = jsonOptText(json, "avatar");
    if (jsonHas(json, "navidromeToken"))
        c.navidromeToken
            = NavidromeToken::fromJson(jsonObjectOf(json.at("navidromeToken"), "navidromeToken"));
    if (jsonHas(json, "audioStationToken"))
        c.audioStationToken = AudioStationToken::fromJson(
            jsonObjectOf(json.at("audioStationToken"), "audioStationToken"));
    return c;
}

Json ServerCredential::toJson(SecretForm form) const
{
    Json j = Json::object();
    j["username"] = jsonValue(username);
    // An empty password and a blanked one look the same in this form, unlike the optional secrets,
    // where null still says that there was none.
    j["password"] = form == SecretForm::blanked ? Json("") : jsonValue(password);
    j["qcId"] = jsonValue(qcId);
    j["userId"] = jsonValue(userId);
    j["otpCode"] = secretValue(otpCode, form);
    j["token"] = secretValue(token, form);
    j["cookies"] = secretValue(cookies, form);
    j["avatar"] = jsonValue(avatar);
    if (navidromeToken) {
        // Blanking works on a copy, so the live credential keeps its tokens. The object is written
        // even when its texts are emptied: secretSlots offers token slots only if the token object
        // exists after reading.
        NavidromeToken t = *navidromeToken;
        if (form == SecretForm::blanked)
            t.subsonicSalt = t.subsonicToken = t.token = QString();
        j["navidromeToken"] = t.toJson();
    } else {
        j["navidromeToken"] = nullptr;
    }
    if (audioStationToken) {
        AudioStationToken t = *audioStationToken;
        if (form == SecretForm::blanked) {
            t.sid = QString();
            // A device token that was absent stays null and does not turn into an empty text.
            if (t.did)
                t.did = QString();
        }
        j["audioStationToken"] = t.toJson();
    } else {
        j["audioStationToken"] = nullptr;
    }
    return j;
}

// Session data such as token, cookies and userId belongs to the old login and is left behind. An
// empty text counts as a new password; only nullopt keeps the old one. The result has no owner
// until a configuration adopts it.
ServerCredential ServerCredential::withPassword(const std::optional<QString> &newPassword) const
{
    ServerCredential c;
    c.username = username;
    c.password = newPassword.value_or(password);
    c.qcId = qcId;
    c.otpCode = otpCode;
    return c;
}

// The slots hold raw pointers into this credential and read or write the live fields when called.
// Copying the credential does not redirect them, and they must not be used after it is destroyed,
// moved within its vector, or has its token objects reset.
std::vector<ServerCredential::SecretSlot> ServerCredential::secretSlots()
{
    // For optional fields the getter passes the value on as it is, so a present but empty text is
    // returned as an empty text. The plain text fields below report empty as none instead.
    auto text = [](std::optional<QString> *field) {
        return std::pair{std::function<std::optional<QString>()>([field] { return *field; }),
            std::function<void(const QString &)>([field](const QString &v) { *field = v; })};
    };
    std::vector<SecretSlot> slots;
    slots.push_back({QStringLiteral("password"),
        [this]() -> std::optional<QString> {
            return password.isEmpty() ? std::nullopt : std::optional(password);
        },
        [this](const QString &v) { password = v; }});
    for (auto [name, field] : {std::pair{"otpCode", &otpCode}, std::pair{"token", &token},
             std::pair{"cookies", &cookies}}) {
        auto [get, set] = text(field);
        slots.push_back({QString::fromLatin1(name), get, set});
    }
    // Slots exist only for a token object present now; one added later needs a new call.
    if (navidromeToken) {
        NavidromeToken *t = &*navidromeToken;
        for (auto [name, field] : {std::pair{"navidromeToken.subsonicSalt", &t->subsonicSalt},
                 std::pair{"navidromeToken.subsonicToken", &t->subsonicToken},
                 std::pair{"navidromeToken.token", &t->token}}) {
            slots.push_back({QString::fromLatin1(name),
                [field]() -> std::optional<QString> {
                    return field->isEmpty() ? std::nullopt : std::optional(*field);
                },
                [field](const QString &v) { *field = v; }});
        }
    }
    if (audioStationToken) {
        AudioStationToken *t = &*audioStationToken;
        slots.push_back({QStringLiteral("audioStationToken.sid"),
            [t]() -> std::optional<QString> {
                return t->sid.isEmpty() ? std::nullopt : std::optional(t->sid);
            },
            [t](const QString &v) { t->sid = v; }});
        auto [get, set] = text(&t->did);
        slots.push_back({QStringLiteral("audioStationToken.did"), get, set});
    }
    return slots;
}

QString ServerConfig::newId()
{
    // Two configurations made in the same millisecond must not share an id: the next id is
    // at least one past the last one handed out.
    static QMutex mutex;
    static qint64 last = 0;
    QMutexLocker lock(&mutex);
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    // This also covers a clock set back: with last = 1000 and a clock at 900, the ids continue
    // with 1001, then 1002.
    if (now <= last)
        now = last + 1;
    last = now;
    return QString::number(now);
}

ServerConfig ServerConfig::init(const std::vector<ServerCredential> &credentials,
    const std::vector<HostInfo> &hosts, MusicServerType serverType, ServerConfigOptions options)
{
    ServerConfig c;
    // The argument of value_or is evaluated first, so newId() runs and advances its counter even
    // when an id is given.
    c.id = options.id.value_or(newId());
    c.directMode = options.directMode;
    c.serverType = serverType;
    c.hosts = hosts;
    c.info = std::move(options.info);
    c.nickname = std::move(options.nickname);
    c.plexResources = std::move(options.plexResources);
    c.selectedPlexResourceName = std::move(options.selectedPlexResourceName);
    c.sections = std::move(options.sections);
    c.selectedSectionKey = std::move(options.selectedSectionKey);
    // An explicit user name wins and need not match a credential; currentCredential() then returns
    // null. Without one, the first credential in the list becomes the current user.
    if (options.username)
        c.username = *options.username;
    else if (!credentials.empty())
        c.username = credentials.front().username;
    else
        throw SettingsReadError(
            QStringLiteral("a server configuration needs a user name or a credential"));
    for (const ServerCredential &credential : credentials) {
        auto it = std::find_if(c.credentials.begin(), c.credentials.end(),
            [&](const ServerCredential &o) { return o.username == credential.username; });
        // A repeated user name overwrites the earlier credential in place: users a, b, a give two
        // entries, a with the data of the third, then b.
        if (it != c.credentials.end())
            *it = credential;
        else
            c.credentials.push_back(credential);
    }
    c.adoptCredentials();
    return c;
}

// The copy shares the service and keeps the owner of the source. Since copying is declared by hand
// and no move is, std::move on a configuration copies as well, so the back pointers are also set
// right when a vector grows. A new field must be added here and in the assignment.
ServerConfig::ServerConfig(const ServerConfig &other)
    : settings(other.settings)
    , id(other.id)
    , nickname(other.nickname)
    , serverType(other.serverType)
    , directMode(other.directMode)
    , hosts(other.hosts)
    , info(other.info)
    , username(other.username)
    , credentials(other.credentials)
    , plexResources(other.plexResources)
    , selectedPlexResourceName(other.selectedPlexResourceName)
    , sections(other.sections)
    , selectedSectionKey(other.selectedSectionKey)
    , service(other.service)
{
    adoptCredentials();
}

ServerConfig &ServerConfig::operator=(const ServerConfig &other)
{
    if (this == &other)
        return *this;
    settings = other.settings;
    id = other.id;
    nickname = other.nickname;
    serverType = other.serverType;
    directMode = other.directMode;
    hosts = other.hosts;
    info = other.info;
    username = other.username;
    credentials = other.credentials;
    plexResources = other.plexResources;
    selectedPlexResourceName = other.selectedPlexResourceName;
    sections = other.sections;
    selectedSectionKey = other.selectedSectionKey;
    service = other.service;
    // The copied credentials still point at `other`, which may be gone before this object is.
    adoptCredentials();
    return *this;
}

// Needs to run whenever the credential list is filled or the configuration gets a new address, or
// `config` would be null or point at another object.
void ServerConfig::adoptCredentials()
{
    for (ServerCredential &credential : credentials)
        credential.config = this;
}

// MusicServerSettings writes `settings` directly instead, because a copied configuration already
// carries its former owner and this call would leave that in place.
void ServerConfig::setSettings(MusicServerSettings *owner)
{
    if (!settings)
        settings = owner;
}

ServerConfig ServerConfig::fromJson(const Json &json)
{
    jsonObjectOf(json, "server");
    std::vector<HostInfo> hosts;
    if (jsonHas(json, "hosts")) {
        const Json &list = json.at("hosts");
        if (!list.is_array())
            throw SettingsReadError(QStringLiteral("\"hosts\" is not a list"));
        for (const Json &entry : list) {
            if (entry.is_string()) {
                // A plain string is an address without flags. It becomes not modifiable, so
                // mergeHosts may later replace it.
                hosts.push_back(
                    HostInfo{QString::fromStdString(entry.get<std::string>()), false, false, {}});
                continue;
            }
            try {
                hosts.push_back(HostInfo::fromJson(entry));
            } catch (const SettingsReadError &) {
                // an address that cannot be read is dropped; the others still serve
            }
        }
    }
    ServerConfigOptions options;
    // The keys with "plex" in their name are read first and the plain ones otherwise; toJson
    // writes only the plain names, so a file is converted on its next save.
    options.sections
        = jsonHas(json, "plexSections") ? optList(json, "plexSections") : optList(json, "sections");
    const MusicServerType type = static_cast<MusicServerType>(
        jsonEnumPosition(json, "serverType", enumCount<MusicServerType>(), 0));
    std::vector<ServerCredential> credentials;
    if (jsonHas(json, "credentials")) {
        const Json &list = json.at("credentials");
        if (!list.is_array())
            throw SettingsReadError(QStringLiteral("\"credentials\" is not a list"));
        // Unlike an address, a credential that fails to read is not dropped: the exception ends
        // the reading of the whole server.
        for (const Json &entry : list)
            credentials.push_back(ServerCredential::fromJson(entry));
    }
    options.username = jsonOptText(json, "username");
    options.nickname = jsonOptText(json, "nickname");
    options.selectedPlexResourceName = jsonOptText(json, "selectedPlexResourceName");
    options.id = jsonOptText(json, "id");
    options.selectedSectionKey = jsonHas(json, "selectedPlexSectionKey")
        ? jsonOptText(json, "selectedPlexSectionKey")
        : jsonOptText(json, "selectedSectionKey");
    options.plexResources = optList(json, "plexResources");
    options.directMode = jsonBool(json, "directMode", false);
    if (jsonHas(json, "info"))
        options.info = jsonObjectOf(json.at("info"), "info");
    // A missing id gets a new one in init, which also throws when there is neither a user name nor
    // a credential.
    return init(credentials, hosts, type, std::move(options));
}

Json ServerConfig::toJson(SecretForm form) const
{
    Json j = Json::object();
    j["id"] = jsonValue(id);
    j["directMode"] = directMode;
    j["nickname"] = jsonValue(nickname);
    j["serverType"] = enumPosition(serverType);
    Json hostList = Json::array();
    for (const HostInfo &h : hosts)
        hostList.push_back(h.toJson());
    j["hosts"] = hostList;
    Json credentialList = Json::array();
    for (const ServerCredential &c : credentials)
        credentialList.push_back(c.toJson(form));
    j["credentials"] = credentialList;
    j["selectedPlexResourceName"] = jsonValue(selectedPlexResourceName);
    // This is a copy, so blanking the tokens leaves the live resources untouched. Only tokens that
    // are texts are emptied; no key is added to a resource without one.
    Json resources = plexResources.value_or(Json(nullptr));
    if (form == SecretForm::blanked && resources.is_array()) {
        // Each media server's token lives in the keychain (secretSlots).
        for (Json &resource : resources)
            if (resource.is_object() && resource.contains("accessToken")
                && resource["accessToken"].is_string())
                resource["accessToken"] = "";
    }
    j["plexResources"] = resources;
    j["sections"] = sections.value_or(Json(nullptr));
    j["selectedSectionKey"] = jsonValue(selectedSectionKey);
    j["username"] = jsonValue(username);
    j["info"] = info.value_or(Json(nullptr));
    return j;
}

// The setters and getters point into the JSON array itself, so replacing or resizing plexResources
// invalidates them.
std::vector<ServerCredential::SecretSlot> ServerConfig::secretSlots()
{
    std::vector<ServerCredential::SecretSlot> slots;
    if (!plexResources || !plexResources->is_array())
        return slots;
    for (size_t i = 0; i < plexResources->size(); ++i) {
        Json *resource = &(*plexResources)[i];
        if (!resource->is_object())
            continue;
        const QString identifier = jsonText(*resource, "clientIdentifier", QString());
        // The name must come out the same when the secrets are stored and when they are read back.
        // "clientIdentifier" is not blanked, so it survives in the stored form; without it the
        // position serves, as in "plexResources.1.accessToken" for the second resource. Skipped
        // entries count in that position.
        const QString name = identifier.isEmpty() ? QString::number(i) : identifier;
        slots.push_back({QStringLiteral("plexResources.") + name + QStringLiteral(".accessToken"),
            [resource]() -> std::optional<QString> {
                const QString token = jsonText(*resource, "accessToken", QString());
                return token.isEmpty() ? std::nullopt : std::optional(token);
            },
            [resource](const QString &v) { (*resource)["accessToken"] = v.toStdString(); }});
    }
    return slots;
}

ServerCredential *ServerConfig::currentCredential()
{
    for (ServerCredential &c : credentials) {
        if (c.username == username)
            return &c;
    }
    return nullptr;
}

const ServerCredential *ServerConfig::currentCredential() const
{
    // The cast only reuses the search above, which changes nothing.
    return const_cast<ServerConfig *>(this)->currentCredential();
}

// Merges an address list into the present one. If the new list holds an address that is not
// modifiable, the present ones of that kind which it does not repeat are removed. With A
// modifiable and B not, merging a non-modifiable C gives A, C; merging B and C gives A, B, C. An
// empty list, or one with modifiable addresses only, removes nothing.
void ServerConfig::mergeHosts(const std::vector<HostInfo> &newHosts)
{
    std::vector<QString> drop;
    const bool appFound = std::any_of(
        newHosts.begin(), newHosts.end(), [](const HostInfo &h) { return !h.canModify; });
    if (appFound) {
        for (const HostInfo &h : hosts) {
            if (!h.canModify)
                drop.push_back(h.url);
        }
    }
    for (const HostInfo &added : newHosts) {
        // Hosts compare by url alone, so a known address keeps its present entry with its own
        // flags and quality, and is taken off the removal list. A url repeated in the new list is
        // added once.
        if (std::find(hosts.begin(), hosts.end(), added) != hosts.end())
            std::erase(drop, added.url);
        else
            hosts.push_back(added);
    }
    // Removal waits until the whole new list has been seen, because a later entry can still rescue
    // an address.
    std::erase_if(hosts, [&](const HostInfo &h) {
        return std::find(drop.begin(), drop.end(), h.url) != drop.end();
    });
}

// The result is a new configuration: it gets its own id and has no service, nickname, resources or
// sections. Only the current user's credential takes the new password; the others keep theirs but
// also lose their session data.
ServerConfig ServerConfig::withPassword(const QString &newPassword) const
{
    std::vector<ServerCredential> copies;
    for (const ServerCredential &c : credentials)
        copies.push_back(
            c.withPassword(c.username == username ? std::optional(newPassword) : std::nullopt));
    ServerConfigOptions options;
    options.directMode = directMode;
    // Passing the user name keeps the current user and lets init succeed even with no credentials.
    options.username = username;
    ServerConfig copy = init(copies, hosts, serverType, std::move(options));
    copy.settings = settings;
    copy.info = info;
    return copy;
}

bool ServerConfig::operator==(const ServerConfig &other) const
{
    // The owner and the service are left out. Hosts are compared field by field because their own
    // == looks at the url only and would miss a changed flag or quality. The size check must come
    // before std::equal, which reads as many entries from the other list as this one has.
    return id == other.id && nickname == other.nickname && serverType == other.serverType
        && directMode == other.directMode && hosts.size() == other.hosts.size()
        && std::equal(hosts.begin(), hosts.end(), other.hosts.begin(),
            [](const HostInfo &a, const HostInfo &b) {
                return a.url == b.url && a.canModify == b.canModify
                    && a.cellularPreferred == b.cellularPreferred
                    && a.audioQuality == b.audioQuality;
            })
        && info == other.info && username == other.username && credentials == other.credentials
        && plexResources == other.plexResources
        && selectedPlexResourceName == other.selectedPlexResourceName && sections == other.sections
        && selectedSectionKey == other.selectedSectionKey;
}

// The audio quality is not part of the text, so two hosts that differ only in it print alike.
QString HostInfo::toString() const
{
    const auto flag
        = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("HostInfo{url: ") % url % QStringLiteral(", canModify: ")
        % flag(canModify) % QStringLiteral(", cellularPreferred: ") % flag(cellularPreferred)
        % QStringLiteral("}");
}
