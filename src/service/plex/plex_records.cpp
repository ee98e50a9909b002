/*
 * Turns XML answers of the Plex account service and of a media server into value records, and
 * moves resources and their connections both ways between records and JSON. An answer enters
 * through a fromXml method, where an absent attribute becomes a fallback or an empty value;
 * resources are then kept as JSON and rebuilt from it when the list is needed again. Both ways
 * into a connection meet in one factory, which derives the address that is not stored. The server
 * information record is driven by a table of fields that its reader and its text form both walk,
 * so names and order stay in step.
 */
#include "service/plex/plex_records.h"

#include "core/log/app_logger.h"
#include "service/model/model_read_error.h"
#include "service/model/xml_element.h"
#include "service/plex/plex_readers.h"

#include <QStringBuilder>

using namespace PlexXml;

namespace {

// The fallback for an absent date. It is the clock at the moment of reading, so two reads of the
// same input without that date can give records that compare unequal.
QDateTime now()
{
    return QDateTime::currentDateTime();
}

// An invalid QDateTime, such as a default-constructed one, has no meaningful millisecond count, so
// it is written as null instead of a number that would read back as a real date.
Json millis(const QDateTime &time)
{
    return time.isValid() ? Json(time.toMSecsSinceEpoch()) : Json(nullptr);
}

// The counterpart of millis() for stored dates. The count is taken as UTC milliseconds and shown
// in local time, so 0 means the start of 1970 in UTC and not a missing date.
QDateTime fromMillis(const Json &json, const char *key)
{
    if (const auto ms = jsonOptInt(json, key))
        return QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime();
    // Reached when jsonOptInt() finds no number to give. A restored record therefore has a valid
    // date even if none was stored.
    return now();
}

// Used by PlexServerInfo::toString(), where a flag has to appear as a word among other text
// values.
QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// --- Account ---

PlexUserProfile PlexUserProfile::fromXml(const XmlElement &e)
{
    PlexUserProfile p;
    p.autoSelectAudio = flag(e, u"autoSelectAudio");
    // An absent language becomes an empty string, not an empty optional, so the record cannot tell
    // a missing attribute from an empty one.
    p.defaultAudioLanguage = text(e, u"defaultAudioLanguage", QString());
    p.autoSelectSubtitle = flag(e, u"autoSelectSubtitle");
    p.defaultSubtitleLanguage = text(e, u"defaultSubtitleLanguage", QString());
    p.defaultSubtitleAccessibility = flag(e, u"defaultSubtitleAccessibility");
    p.defaultSubtitleForced = flag(e, u"defaultSubtitleForced");
    p.watchedIndicator = flag(e, u"watchedIndicator");
    return p;
}

Json PlexUserProfile::toJson() const
{
    // The keys match the attribute names that fromXml() reads. PlexUser::toJson() nests this
    // object under its own "profile" key.
    Json j = Json::object();
    j["autoSelectAudio"] = autoSelectAudio;
    j["defaultAudioLanguage"] = jsonValue(defaultAudioLanguage);
    j["autoSelectSubtitle"] = autoSelectSubtitle;
    j["defaultSubtitleLanguage"] = jsonValue(defaultSubtitleLanguage);
    j["defaultSubtitleAccessibility"] = defaultSubtitleAccessibility;
    j["defaultSubtitleForced"] = defaultSubtitleForced;
    j["watchedIndicator"] = watchedIndicator;
    return j;
}

PlexUser PlexUser::fromXml(const XmlElement &e)
{
    PlexUser u;
    // The fallbacks 1, 1 and 15 for id, homeSize and maxHomeSize repeat the member defaults in the
    // struct; change both together, or a parsed user and a default one will disagree.
    u.id = integer(e, u"id", 1);
    u.authToken = text(e, u"authToken", QString());
    // epoch() separates absent from malformed: an absent date falls back to now(), a malformed one
    // throws. A user without this attribute thus appears to expire at the moment of reading.
    u.rememberExpiresAt = epoch(e, u"rememberExpiresAt").value_or(now());
    u.joinedAt = epoch(e, u"joinedAt").value_or(now());
    u.anonymous = flag(e, u"anonymous");
    u.guest = flag(e, u"guest");
    u.country = text(e, u"country", QStringLiteral("CN"));
    u.locale = text(e, u"locale", QStringLiteral("zh"));
    // "protected" is a C++ keyword, so the member needs another name; the attribute and the JSON
    // key keep the plain word.
    u.isProtected = flag(e, u"protected");
    u.restricted = flag(e, u"restricted");
    // Without a fallback argument text() gives an optional, so an absent email stays distinct from
    // an empty one. The same goes for friendlyName and thumb, which toJson() passes on as
    // optionals.
    u.email = text(e, u"email");
    u.emailOnlyAuth = flag(e, u"emailOnlyAuth");
    u.mailingListActive = flag(e, u"mailingListActive");
    u.mailingListStatus = text(e, u"mailingListStatus", QString());
    u.experimentalFeatures = flag(e, u"experimentalFeatures");
    u.friendlyName = text(e, u"friendlyName");
    u.thumb = text(e, u"thumb");
    u.title = text(e, u"title", QString());
    u.username = text(e, u"username", QString());
    u.uuid = text(e, u"uuid", QString());
    u.twoFactorEnabled = flag(e, u"twoFactorEnabled");
    u.hasPassword = flag(e, u"hasPassword");
    u.home = flag(e, u"home");
    u.homeAdmin = flag(e, u"homeAdmin");
    u.homeSize = integer(e, u"homeSize", 1);
    u.maxHomeSize = integer(e, u"maxHomeSize", 15);
    // The profile is a child element, not an attribute. Without it the optional stays empty, and
    // toJson() writes null instead of an object full of defaults.
    if (const XmlElement *profile = e.child(u"profile"))
        u.profile = PlexUserProfile::fromXml(*profile);
    return u;
}

Json PlexUser::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["authToken"] = jsonValue(authToken);
    j["rememberExpiresAt"] = millis(rememberExpiresAt);
    j["joinedAt"] = millis(joinedAt);
    j["anonymous"] = anonymous;
    j["guest"] = guest;
    j["country"] = jsonValue(country);
    j["locale"] = jsonValue(locale);
    j["protected"] = isProtected;
    j["restricted"] = restricted;
    j["email"] = jsonValue(email);
    j["emailOnlyAuth"] = emailOnlyAuth;
    j["mailingListActive"] = mailingListActive;
    j["mailingListStatus"] = jsonValue(mailingListStatus);
    j["experimentalFeatures"] = experimentalFeatures;
    j["friendlyName"] = jsonValue(friendlyName);
    j["thumb"] = jsonValue(thumb);
    j["title"] = jsonValue(title);
    j["username"] = jsonValue(username);
    j["uuid"] = jsonValue(uuid);
    j["twoFactorEnabled"] = twoFactorEnabled;
    j["hasPassword"] = hasPassword;
    j["home"] = home;
    j["homeAdmin"] = homeAdmin;
    j["homeSize"] = homeSize;
    j["maxHomeSize"] = maxHomeSize;
    j["profile"] = profile ? profile->toJson() : Json(nullptr);
    return j;
}

// --- Resources ---

PlexConnection PlexConnection::init(
    QString protocol, QString address, qint64 port, QString uri, bool local, bool relay, bool ipv6)
{
    // Both fromXml() and fromJson() end here, so plainUrl is built by the same rule whichever
    // source the connection came from. A connection filled in by hand would have an empty
    // plainUrl.
    PlexConnection c;
    c.protocol = std::move(protocol);
    c.address = std::move(address);
    c.port = port;
    c.uri = std::move(uri);
    c.local = local;
    c.relay = relay;
    c.ipv6 = ipv6;
    // An IPv6 address in a URL needs brackets, whether or not the flag says so.
    const bool bracket = c.address.contains(QLatin1Char(':')) && !c.address.startsWith(u'[');
    // A colon marks the address as IPv6, and the check for a leading bracket avoids wrapping it
    // twice. For example a::b becomes [a::b], while [a::b] and a plain host name stay as they are.
    // Without brackets the colons of the address would run into the one before the port.
    const QString host = bracket ? QString(u'[' % c.address % u']') : c.address;
    // The scheme is fixed to plain http whatever protocol says; the https address is the one in
    // uri. A missing port arrives as 0 and is written as 0.
    c.plainUrl = QStringLiteral("http://") % host % u':' % QString::number(c.port);
    return c;
}

PlexConnection PlexConnection::fromXml(const XmlElement &e)
{
    // The attribute is spelled "IPv6", while the stored JSON key is "ipv6"; the two readers must
    // keep their own spelling.
    return init(text(e, u"protocol", QString()), text(e, u"address", QString()),
        integer(e, u"port", 0), text(e, u"uri", QString()), flag(e, u"local"), flag(e, u"relay"),
        flag(e, u"IPv6"));
}

PlexConnection PlexConnection::fromJson(const Json &json)
{
    // Called for its check of the value; the result is not used.
    jsonObjectOf(json, "connection");
    return init(jsonText(json, "protocol", QString()), jsonText(json, "address", QString()),
        jsonInt(json, "port", 0), jsonText(json, "uri", QString()), jsonBool(json, "local", false),
        jsonBool(json, "relay", false), jsonBool(json, "ipv6", false));
}

Json PlexConnection::toJson() const
{
    // plainUrl is left out because fromJson() derives it again from address and port. A connection
    // that is written and read back therefore regains it without a stored copy that could go
    // stale.
    Json j = Json::object();
    j["protocol"] = jsonValue(protocol);
    j["address"] = jsonValue(address);
    j["port"] = port;
    j["uri"] = jsonValue(uri);
    j["local"] = local;
    j["relay"] = relay;
    j["ipv6"] = ipv6;
    return j;
}

PlexResource PlexResource::fromXml(const XmlElement &e)
{
    PlexResource r;
    r.accessToken = text(e, u"accessToken", QString());
    r.relay = flag(e, u"relay");
    r.owned = flag(e, u"owned");
    r.clientIdentifier = text(e, u"clientIdentifier", QString());
    r.name = text(e, u"name", QString());
    r.sourceTitle = text(e, u"sourceTitle", QString());
    r.provides = text(e, u"provides", QString());
    // The dates of a resource are ISO text in the XML, unlike the epoch numbers of PlexUser, and
    // milliseconds once stored. Each form has its own reader, and both fall back to now().
    r.createdAt = isoTime(e, u"createdAt").value_or(now());
    r.device = text(e, u"device", QString());
    r.product = text(e, u"product", QString());
    r.productVersion = text(e, u"productVersion", QString());
    r.platform = text(e, u"platform", QString());
    r.platformVersion = text(e, u"platformVersion", QString());
    r.httpsRequired = flag(e, u"httpsRequired");
    r.lastSeenAt = isoTime(e, u"lastSeenAt").value_or(now());
    r.ownerId = text(e, u"ownerId", QString());
    r.home = flag(e, u"home");
    r.presence = flag(e, u"presence");
    r.dnsRebindingProtection = flag(e, u"dnsRebindingProtection");
    r.natLoopbackSupported = flag(e, u"natLoopbackSupported");
    r.publicAddressMatches = flag(e, u"publicAddressMatches");
    // The list is found by position, not by name: the first child is taken as the container, and
    // each of its children is read as one connection. A resource without children keeps an empty
    // list, which later gives no address to try.
    if (!e.children.isEmpty())
        for (const XmlElement &connection : e.children.first().children)
            r.connections.append(PlexConnection::fromXml(connection));
    return r;
}

PlexResource PlexResource::fromJson(const Json &json)
{
    // As in PlexConnection::fromJson(), this call is made for its check alone. An exception from
    // here ends in plexResourcesFromJson(), which drops the entry.
    jsonObjectOf(json, "plexResource");
    PlexResource r;
    r.accessToken = jsonText(json, "accessToken", QString());
    r.relay = jsonBool(json, "relay", false);
    r.owned = jsonBool(json, "owned", false);
    r.clientIdentifier = jsonText(json, "clientIdentifier", QString());
    r.name = jsonText(json, "name", QString());
    r.sourceTitle = jsonText(json, "sourceTitle", QString());
    r.provides = jsonText(json, "provides", QString());
    r.createdAt = fromMillis(json, "createdAt");
    r.device = jsonText(json, "device", QString());
    r.product = jsonText(json, "product", QString());
    r.productVersion = jsonText(json, "productVersion", QString());
    r.platform = jsonText(json, "platform", QString());
    r.platformVersion = jsonText(json, "platformVersion", QString());
    r.httpsRequired = jsonBool(json, "httpsRequired", false);
    r.lastSeenAt = fromMillis(json, "lastSeenAt");
    r.ownerId = jsonText(json, "ownerId", QString());
    r.home = jsonBool(json, "home", false);
    r.presence = jsonBool(json, "presence", false);
    r.dnsRebindingProtection = jsonBool(json, "dnsRebindingProtection", false);
    r.natLoopbackSupported = jsonBool(json, "natLoopbackSupported", false);
    r.publicAddressMatches = jsonBool(json, "publicAddressMatches", false);
    // A missing or non-array value leaves the resource without connections but still usable. An
    // exception from a single connection is not caught here, so it costs the whole resource, not
    // just that connection.
    if (jsonHas(json, "connections") && json.at("connections").is_array())
        for (const Json &connection : json.at("connections"))
            r.connections.append(PlexConnection::fromJson(connection));
    return r;
}

Json PlexResource::toJson() const
{
    Json j = Json::object();
    // The server's token is written as it is. PlexService keeps its resources in this form and
    // reads the token back from it for each set of request headers, so leaving it out here would
    // cut off authentication.
    j["accessToken"] = jsonValue(accessToken);
    j["relay"] = relay;
    j["owned"] = owned;
    j["clientIdentifier"] = jsonValue(clientIdentifier);
    j["name"] = jsonValue(name);
    j["sourceTitle"] = jsonValue(sourceTitle);
    j["provides"] = jsonValue(provides);
    j["createdAt"] = millis(createdAt);
    j["device"] = jsonValue(device);
    j["product"] = jsonValue(product);
    j["productVersion"] = jsonValue(productVersion);
    j["platform"] = jsonValue(platform);
    j["platformVersion"] = jsonValue(platformVersion);
    j["httpsRequired"] = httpsRequired;
    j["lastSeenAt"] = millis(lastSeenAt);
    j["ownerId"] = jsonValue(ownerId);
    j["home"] = home;
    j["presence"] = presence;
    j["dnsRebindingProtection"] = dnsRebindingProtection;
    j["natLoopbackSupported"] = natLoopbackSupported;
    j["publicAddressMatches"] = publicAddressMatches;
    Json list = Json::array();
    for (const PlexConnection &connection : connections)
        list.push_back(connection.toJson());
    j["connections"] = list;
    return j;
}

// A case-sensitive substring test on the list of roles: "player,server" passes and "player" does
// not. PlexService::fetchServers() uses it to keep devices that are not servers out of the choice.
bool PlexResource::providesServer() const
{
    return provides.contains(QStringLiteral("server"));
}

// An absent value and one that is not an array both give an empty list, so callers need no check
// of their own first.
QList<PlexResource> plexResourcesFromJson(const std::optional<Json> &json)
{
    QList<PlexResource> resources;
    if (!json || !json->is_array())
        return resources;
    for (const Json &entry : *json) {
        // The try block sits inside the loop so that one bad entry costs only itself: with three
        // entries and the second unreadable, the first and third are returned in order.
        try {
            resources.append(PlexResource::fromJson(entry));
        } catch (const std::exception &error) {
            logWarning(QStringLiteral("ServerConfig"),
                QStringLiteral("skipped an unreadable Plex server: ")
                    + QString::fromUtf8(error.what()));
        }
    }
    return resources;
}

// An empty list becomes an empty array, not null, so a configuration that stores the result still
// counts as having a resource list.
Json plexResourcesToJson(const QList<PlexResource> &resources)
{
    Json list = Json::array();
    for (const PlexResource &resource : resources)
        list.push_back(resource.toJson());
    return list;
}

// --- Server answers ---

namespace {

// The fields of PlexServerInfo by kind, in the order of its text form.
struct InfoField
{
    // Points to a string literal, which lives as long as the program, so the table can hold it
    // without a copy.
    const char16_t *name;
    // At most one of the three member pointers is set, and which one it is tells the kind of the
    // field. A row with none is a field of another type that the reader and the text form handle
    // by name.
    bool PlexServerInfo::*flag = nullptr;
    QString PlexServerInfo::*text = nullptr;
    QStringList PlexServerInfo::*list = nullptr;
};

const QList<InfoField> &infoFields()
{
    using I = PlexServerInfo;
    // Built once, on the first call. A text row leaves the flag slot null and a list row leaves
    // two slots null, because the pointers are filled by position. A new flag, text or list needs
    // only a row here; another type also needs its own code in fromXml() and toString().
    static const QList<InfoField> fields{{u"allowCameraUpload", &I::allowCameraUpload},
        {u"allowChannelAccess", &I::allowChannelAccess},
        {u"allowMediaDeletion", &I::allowMediaDeletion}, {u"allowSharing", &I::allowSharing},
        {u"allowSync", &I::allowSync}, {u"backgroundProcessing", &I::backgroundProcessing},
        {u"certificate", &I::certificate}, {u"companionProxy", &I::companionProxy},
        {u"diagnostics", &I::diagnostics}, {u"eventStream", &I::eventStream},
        {u"friendlyName", nullptr, &I::friendlyName}, {u"hubSearch", &I::hubSearch},
        {u"machineIdentifier", nullptr, &I::machineIdentifier}, {u"multiuser", &I::multiuser},
        {u"myPlex", &I::myPlex}, {u"myPlexMappingState", nullptr, &I::myPlexMappingState},
        {u"myPlexSigninState", nullptr, &I::myPlexSigninState},
        {u"myPlexSubscription", &I::myPlexSubscription},
        {u"myPlexUsername", nullptr, &I::myPlexUsername},
        {u"ownerFeatures", nullptr, nullptr, &I::ownerFeatures},
        {u"photoAutoTag", &I::photoAutoTag}, {u"platform", nullptr, &I::platform},
        {u"platformVersion", nullptr, &I::platformVersion}, {u"pluginHost", &I::pluginHost},
        {u"readOnlyLibraries", &I::readOnlyLibraries},
        {u"requestParametersInCookie", &I::requestParametersInCookie},
        {u"streamingBrainVersion", nullptr, &I::streamingBrainVersion},
        {u"syncEnabled", &I::syncEnabled}, {u"transcoderActiveVideoSessions"},
        {u"transcoderAudio", &I::transcoderAudio}, {u"transcoderLyrics", &I::transcoderLyrics},
        {u"transcoderPhoto", &I::transcoderPhoto},
        {u"transcoderSubtitles", &I::transcoderSubtitles},
        {u"transcoderVideo", &I::transcoderVideo},
        {u"transcoderVideoBitrates", nullptr, nullptr, &I::transcoderVideoBitrates},
        {u"transcoderVideoQualities", nullptr, nullptr, &I::transcoderVideoQualities},
        {u"transcoderVideoResolutions", nullptr, nullptr, &I::transcoderVideoResolutions},
        {u"updatedAt"}, {u"updater", &I::updater}, {u"version", nullptr, &I::version},
        {u"voiceSearch", &I::voiceSearch}};
    return fields;
}

} // namespace

PlexServerInfo PlexServerInfo::fromXml(const XmlElement &e)
{
    PlexServerInfo info;
    for (const InfoField &field : infoFields()) {
        // The table name doubles as the attribute name, so renaming a row changes what is read as
        // well as what is printed.
        const QStringView name(field.name);
        if (field.flag)
            info.*field.flag = flag(e, name);
        else if (field.text)
            info.*field.text = text(e, name, QString());
        else if (field.list)
            info.*field.list = list(e, name);
    }
    // These two rows carry no member pointer, so the loop passed over them and they are read on
    // their own, each with its own fallback.
    info.transcoderActiveVideoSessions = integer(e, u"transcoderActiveVideoSessions", 0);
    info.updatedAt = isoTime(e, u"updatedAt").value_or(now());
    return info;
}

QString PlexServerInfo::toString() const
{
    QStringList parts;
    for (const InfoField &field : infoFields()) {
        const QString name = QString::fromUtf16(field.name);
        QString value;
        // The branches must test in terms of the same pointers as fromXml(). The last branch
        // serves the session count, so any further row without a pointer needs a test of its own
        // before it, or it would print that count under its name.
        if (field.flag)
            value = flagText(this->*field.flag);
        else if (field.text)
            value = this->*field.text;
        else if (field.list)
            value = u'[' % (this->*field.list).join(QStringLiteral(", ")) % u']';
        else if (name == QLatin1String("updatedAt"))
            value = updatedAt.toString(Qt::ISODateWithMs);
        else
            value = QString::number(transcoderActiveVideoSessions);
        parts.append(name % QStringLiteral(": ") % value);
    }
    // The parts keep the table's order, so two texts of equal records can be compared as strings.
    return QStringLiteral("PlexServerInfo{") % parts.join(QStringLiteral(", ")) % u'}';
}

PlexMatch PlexMatch::fromXml(const XmlElement &e)
{
    // Filled by position, so the arguments must follow the member order guid, name, score. An
    // absent score counts as 0.
    return PlexMatch{
        text(e, u"guid", QString()), text(e, u"name", QString()), integer(e, u"score", 0)};
}

PlexAgent PlexAgent::fromXml(const XmlElement &e)
{
    // Also filled by position; both members are strings, so swapping them would compile without
    // complaint.
    return PlexAgent{text(e, u"identifier", QString()), text(e, u"name", QString())};
}
