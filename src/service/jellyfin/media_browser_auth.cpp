/*
 * Builds the "MediaBrowser" authorization header from the client identity and an optional token,
 * and screens that identity. mediaBrowserAuthorization joins the quoted pairs, and each value
 * passes through mediaBrowserHeaderText on its way in. checkClientIdentity has to run beforehand
 * as a step of its own, because the encoder drops a line break silently and the request would go
 * out under an altered name.
 */
#include "service/jellyfin/media_browser_auth.h"

#include "service/config/music_server_settings.h"

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString pair(const char *name, const QString &value)
{
    return QLatin1String(name) % QStringLiteral("=\"") % mediaBrowserHeaderText(value)
        % QLatin1Char('"');
}

} // namespace

QString mediaBrowserHeaderText(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            continue;
        // The percent sign is on the list so that decoding stays unambiguous: a literal "%41" goes
        // out as "%2541" and does not come back as "A".
        if (u < 0x80 && c != QLatin1Char('"') && c != QLatin1Char(',') && c != QLatin1Char('%')
            && c != QLatin1Char('+') && c != QLatin1Char('\\')) {
            text.append(c);
            continue;
        }
        // A surrogate pair is one character of UTF-8.
        const qsizetype length
            = c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate() ? 2
                                                                                              : 1;
        text.append(QString::fromLatin1(QUrl::toPercentEncoding(value.mid(i, length))));
        // Steps over the low half of an encoded pair; the loop's own increment covers the first
        // unit.
        i += length - 1;
    }
    return text;
}

QString mediaBrowserAuthorization(
    const MusicServerSettings &settings, const std::optional<QString> &token)
{
    QString value = QStringLiteral("MediaBrowser ") % pair("Client", settings.clientName)
        % QStringLiteral(", ") % pair("Device", settings.deviceName) % QStringLiteral(", ")
        % pair("DeviceId", settings.deviceId) % QStringLiteral(", ")
        % pair("Version", settings.clientVersion);
    // No token adds no pair, while an empty one still yields Token="".
    if (token)
        value += QStringLiteral(", ") % pair("Token", *token);
    return value;
}

void checkClientIdentity(const MusicServerSettings &settings)
{
    for (const QString *value :
        {&settings.clientName, &settings.deviceName, &settings.deviceId, &settings.clientVersion})
        if (std::any_of(value->begin(), value->end(), isLineBreak))
            throw InvalidClientIdentityError();
}
