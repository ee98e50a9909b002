#include "service/plex/plex_service.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "service/config/music_server_settings.h"
#include "service/plex/plex_readers.h"
#include "service/service_log.h"

#include <QStringBuilder>
#include <QXmlStreamReader>

namespace {

// The sign-in form: the public API takes form fields, not JSON.
HttpQuery signInForm(const QVariantMap &data)
{
    HttpQuery form;
    for (const char *key : {"login", "password", "rememberMe", "verificationCode"}) {
        const QString name = QString::fromLatin1(key);
        if (data.contains(name))
            form.append({name, data.value(name).toString()});
    }
    return form;
}

bool isHttps(const QString &address)
{
    return address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString withSlash(const QString &address)
{
    return address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
}

} // namespace

HttpFailure plexParseFailure(const HttpRequestOptions &request, const QString &detail)
{
    return msFailure(request, MSErrorInfo::init(MSExceptionType::responseParseError),
        QString(u"Response parse error: " % detail));
}

XmlElement plexDocument(const HttpRequestOptions &request, const QByteArray &body)
{
    QString error;
    if (auto root = XmlElement::parse(body, &error))
        return std::move(*root);
    QXmlStreamReader reader(body);
    bool element = false;
    while (!reader.atEnd() && !element)
        element = reader.readNext() == QXmlStreamReader::StartElement;
    throw plexParseFailure(request, element ? error : QStringLiteral("Empty XML document"));
}

PlexService::PlexService(const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
{
}

ServerCredential &PlexService::requireCredential()
{
    ServerCredential *current = credential();
    if (!current)
        throw NullValueError();
    return *current;
}

QString PlexService::accountBase() const
{
    const MusicServerSettings *settings = config().settings;
    QString base = settings && !settings->plexAccountBase.isEmpty()
        ? settings->plexAccountBase
        : QString::fromLatin1(plexAccountBase);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

HttpHeaders PlexService::credentialHeaders(const ServerCredential &credential) const
{
    const MusicServerSettings &settings = settingsOf(credential);
    HttpHeaders headers;
    headers.set("X-Plex-Client-Identifier", credentialHeaderValue(settings.deviceId));
    headers.set("X-Plex-Platform", "MacOSX");
    headers.set("X-Plex-Provides", "player");
    headers.set("X-Plex-Product", credentialHeaderValue(settings.clientName));
    headers.set("X-Plex-Version", credentialHeaderValue(settings.clientVersion));
    headers.set("X-Plex-Device", credentialHeaderValue(settings.device));
    headers.set("X-Plex-Device-Name", credentialHeaderValue(settings.deviceName));
    if (credential.token)
        headers.set("X-Plex-Token", credentialHeaderValue(*credential.token));
    return headers;
}

QVariantMap PlexService::credentialData(const ServerCredential &credential) const
{
    QVariantMap data{{QStringLiteral("login"), credential.username},
        {QStringLiteral("password"), credential.password}, {QStringLiteral("rememberMe"), true}};
    if (credential.otpCode)
        data.insert(QStringLiteral("verificationCode"), *credential.otpCode);
    return data;
}

HttpHeaders PlexService::accountHeaders()
{
    return credentialHeaders(requireCredential());
}

HttpHeaders PlexService::authHeaders()
{
    const ServerCredential *current = credential();
    if (!current)
        return {};
    ServerCredential forServer = *current;
    const auto resource = selectedResource();
    if (resource && !resource->accessToken.isEmpty())
        forServer.token = resource->accessToken;
    else
        forServer.token.reset();
    return credentialHeaders(forServer);
}

QList<PlexResource> PlexService::resources() const
{
    return plexResourcesFromJson(config().plexResources);
}

std::optional<PlexResource> PlexService::selectedResource() const
{
    const auto &name = config().selectedPlexResourceName;
    if (!name || !config().plexResources)
        return std::nullopt;
    for (const PlexResource &resource : resources())
        if (resource.name == *name)
            return resource;
    return std::nullopt;
}

QStringList PlexService::connectionCandidates() const
{
    const auto resource = selectedResource();
    if (!resource)
        throw NullValueError();
    QStringList localHttps, localHttp, remote, relay;
    for (const PlexConnection &connection : resource->connections) {
        if (!resource->owned && connection.local)
            continue;
        // The https address carries a certificate for its own name; one without an address,
        // or one that is not https, is no candidate.
        if (connection.uri.isEmpty() || !isHttps(connection.uri))
            continue;
        const QString secure = withSlash(connection.uri);
        if (connection.relay) {
            relay.append(secure);
        } else if (connection.local) {
            localHttps.append(secure);
            // The token goes in the clear only inside the server's own network, and only
            // where the server allows it.
            if (!resource->httpsRequired)
                localHttp.append(withSlash(connection.plainUrl));
        } else {
            remote.append(secure);
        }
    }
    return localHttps + localHttp + remote + relay;
}

QCoro::Task<PlexUser> PlexService::signInRequest(
    std::shared_ptr<HttpRequestClient> via, QVariantMap description)
{
    ServerCredential &current = requireCredential();
    const HttpQuery form = signInForm(credentialData(current));
    // A verification code serves this one sign-in: it is never kept, so it never reaches the
    // stored settings.
    current.otpCode.reset();
    HttpRequestOptions options;
    options.method = "POST";
    options.path = accountBase() + QStringLiteral("/api/v2/users/signin");
    options.headers = accountHeaders();
    options.body = HttpBody::formFields(form);
    options.extra = std::move(description);
    options.responseType = HttpResponseType::text;
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await via->request(std::move(options));
    const XmlElement root = plexDocument(sent, response.body);
    co_return readPlexAnswer(sent, [&] { return PlexUser::fromXml(root); });
}

QCoro::Task<QList<PlexResource>> PlexService::fetchServers(
    std::shared_ptr<HttpRequestClient> via, QVariantMap description)
{
    HttpRequestOptions options;
    options.path = accountBase() + QStringLiteral("/api/v2/resources");
    options.query = {{QStringLiteral("includeHttps"), QStringLiteral("1")},
        {QStringLiteral("includeRelay"), QStringLiteral("1")}};
    options.headers = accountHeaders();
    options.extra = std::move(description);
    options.responseType = HttpResponseType::text;
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await via->request(std::move(options));
    const XmlElement root = plexDocument(sent, response.body);
    co_return readPlexAnswer(sent, [&] {
        QList<PlexResource> servers;
        for (const XmlElement *element : root.childrenNamed(u"resource")) {
            PlexResource resource = PlexResource::fromXml(*element);
            if (resource.providesServer())
                servers.append(std::move(resource));
        }
        return servers;
    });
}

QCoro::Task<bool> PlexService::loginStep()
{
    requireCredential();
    const PlexUser user = co_await signInRequest(client(), typeOnlyJson());
    ServerCredential &current = requireCredential();
    current.token = user.authToken;
    current.avatar = user.thumb;
    m_account = user;
    setUser(MSUser{user.username, user.homeAdmin});
    settingsChanged();

    // A configured server signing in again: nothing else to ask.
    if (!config().hosts.empty() && config().plexResources)
        co_return true;

    const QList<PlexResource> servers = co_await fetchServers(client(), typeOnlyJson());
    if (servers.isEmpty())
        co_return false;
    ServerConfig &stored = config();
    stored.plexResources = plexResourcesToJson(servers);
    if (!stored.selectedPlexResourceName)
        stored.selectedPlexResourceName = servers.first().name;
    HttpRequestOptions request;
    request.path = accountBase() + QStringLiteral("/api/v2/resources");
    request.extra = typeOnlyJson();
    throw msFailure(request, MSErrorInfo::init(MSExceptionType::pleaseSelectPlexServer),
        QStringLiteral("Please select the Plex server to connect"));
}

QCoro::Task<bool> PlexService::connect(std::optional<QString> url)
{
    if (url) {
        if (!credential())
            co_return false;
        try {
            HttpRequestOptions options;
            options.path = *url;
            options.headers = authHeaders();
            options.extra = toJson();
            co_await client()->request(std::move(options));
            co_return true;
        } catch (...) {
            co_return false;
        }
    }

    if (!selectedResource()) {
        try {
            co_await loginStep();
        } catch (...) {
            serviceLog(LogLevel::error,
                QStringLiteral("loginError: ") % errorText(std::current_exception()));
        }
    }
    if (!selectedResource())
        co_return false;

    std::vector<HostInfo> hosts;
    for (const QString &candidate : connectionCandidates())
        hosts.push_back(HostInfo{candidate, false, false, std::nullopt});
    config().mergeHosts(hosts);
    const std::optional<QString> chosen = co_await selectHost();
    if (!chosen)
        co_return false;
    setLoggedIn(true);
    co_return true;
}

QCoro::Task<MusicService::ReloginResult> PlexService::refreshToken()
{
    if (!credential())
        co_return std::nullopt;
    bool first = false;
    std::optional<HttpFailure> failure;
    try {
        co_return co_await sharedRelogin([this, &first]() -> QCoro::Task<ReloginResult> {
            first = true;
            const PlexUser user = co_await signInRequest(secondClient(), {});
            requireCredential().token = user.authToken;
            m_account = user;
            settingsChanged();

            // The media server's own token may have been renewed with the account's.
            const QList<PlexResource> servers = co_await fetchServers(secondClient(), {});
            QList<PlexResource> stored = resources();
            for (PlexResource &resource : stored) {
                for (const PlexResource &fresh : servers) {
                    const bool same = resource.clientIdentifier.isEmpty()
                        ? fresh.name == resource.name
                        : fresh.clientIdentifier == resource.clientIdentifier;
                    if (same) {
                        resource.accessToken = fresh.accessToken;
                        break;
                    }
                }
            }
            config().plexResources = plexResourcesToJson(stored);
            settingsChanged();

            HttpRequestOptions renewed;
            renewed.headers = authHeaders();
            co_return renewed;
        });
    } catch (const HttpFailure &error) {
        failure = error;
    } catch (...) {
        serviceLog(LogLevel::error,
            QStringLiteral("token refresh failed: ") % errorText(std::current_exception()));
        co_return std::nullopt;
    }
    serviceLog(LogLevel::error, QStringLiteral("token refresh failed: ") % failure->toString());
    // The account refused the stored password (or asks for a code): the user signs in again.
    if (failure->statusCode() == 401)
        setLoggedIn(false);
    if (!first)
        throw *failure;
    co_return std::nullopt;
}
