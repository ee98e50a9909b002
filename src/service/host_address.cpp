/*
 * Turns a server address as typed into URLs to try or into one normalized string. The candidate
 * list is built by parsing each reading of the text and adding the server kind's default port
 * where none was given; assembleAccessUrl works on the string alone and does not validate it.
 */
#include "service/host_address.h"

#include "core/log/app_logger.h"
#include "core/redact.h"

namespace {

int schemeDefaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return -1;
}

// The text as an address of scheme http or https, with a port equal to the scheme's own
// default dropped (QUrl keeps an explicit ":80"), or an empty URL.
QUrl parsedAddress(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const int own = schemeDefaultPort(url.scheme());
    if (own < 0)
        return {};
    // After this a port of -1 means "none typed, or the scheme's own", which the candidate builder
    // relies on when it decides whether to add a second address.
    if (url.port() == own)
        url.setPort(-1);
    return url;
}

} // namespace

int defaultServerPort(MusicServerType type, const QString &scheme)
{
    const bool https = scheme == QLatin1String("https");
    if (!https && scheme != QLatin1String("http"))
        return -1;
    switch (type) {
    case MusicServerType::subsonic:
        return https ? 443 : 4040;
    case MusicServerType::navidrome:
        return https ? 443 : 4533;
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
        return https ? 8920 : 8096;
    case MusicServerType::audioStation:
        return https ? 5001 : 5000;
    case MusicServerType::plex:
        return https ? 8443 : 32400;
    }
    return -1;
}

QList<QUrl> buildAddressCandidates(const QString &text, MusicServerType type)
{
    QStringList texts;
    if (text.startsWith(QLatin1String("http")))
        texts << text;
    else
        texts << QStringLiteral("http://") + text << QStringLiteral("https://") + text;

    QList<QUrl> http;
    QList<QUrl> https;
    for (const QString &candidate : texts) {
        const QUrl url = parsedAddress(candidate);
        if (url.isEmpty())
            continue;
        QList<QUrl> &list = url.scheme() == QLatin1String("https") ? https : http;
        list << url;
        const int kindPort = defaultServerPort(type, url.scheme());
        // Where the kind's port is the scheme's own, as with navidrome on https (443), a second
        // entry would only repeat the first.
        if (url.port() < 0 && kindPort != schemeDefaultPort(url.scheme())) {
            // Built from scheme and host alone, so a path or query in the typed text is not
            // carried over to this variant.
            QUrl withPort;
            withPort.setScheme(url.scheme());
            withPort.setHost(url.host());
            withPort.setPort(kindPort);
            list << withPort;
        }
    }
    return http + https;
}

QString assembleAccessUrl(const QString &text)
{
    QString url = text;
    if (!url.startsWith(QLatin1String("http")))
        url.prepend(QStringLiteral("http://"));
    if (!url.endsWith(QLatin1Char('/')))
        url.append(QLatin1Char('/'));
    logInfo(QStringLiteral("CommonUtil"), QStringLiteral("组装访问地址：") + redactUrl(url));
    return url;
}
