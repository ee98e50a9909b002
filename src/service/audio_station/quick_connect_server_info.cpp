/*
 * Turns the JSON answer of a QuickConnect lookup into candidate base addresses, then filters and
 * orders them for use. An answer for a connected server yields local, external, IPv6 and relay
 * addresses plus a control host; any other answer yields at most the name of another site to ask.
 * Absent optional fields leave their part empty, while a present field of the wrong kind throws
 * ModelReadError and no partial result comes back. The address list is built afterwards from that
 * result, keeping plain HTTP addresses inside private ranges and putting the relay last. Nothing
 * here does network access or keeps state between calls.
 */
#include "service/audio_station/quick_connect_server_info.h"

#include "core/util/utils.h"
#include "service/model/model_read_error.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The server port when the answer names none.
constexpr int defaultPort = 5000;

// Never returns, so callers may dereference the value they have just checked.
[[noreturn]] void wrongKind(const QString &key)
{
    throw ModelReadError(u"QuickConnect answer: \"" % key % u"\" missing or of the wrong type");
}

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Accepts a whole number or its text, so 5001 and "5001" both give 5001, while 5001.5 or 70000
// throws. Zero passes as a value, so callers must handle it themselves.
std::optional<int> port(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return std::nullopt;
    std::optional<qint64> number;
    if (value.isString())
        number = tryParseIntOrNull(value.toString().trimmed());
    else if (value.isDouble() && value.toDouble() == std::trunc(value.toDouble()))
        number = wholeNumberOf(value.toDouble());
    if (!number || *number < 0 || *number > 65535)
        wrongKind(key);
    return int(*number);
}

std::optional<QString> text(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(key);
    return value.toString();
}

// "http://<ip>:<port>/" (IPv6 in brackets); none for a text that is no IP address.
std::optional<QString> httpBase(const std::optional<QString> &ip, int port)
{
    if (!ip)
        return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(*ip) || port <= 0)
        return std::nullopt;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') % address.toString() % QLatin1Char(']')
        : address.toString();
    return QStringLiteral("http://") % host % QLatin1Char(':') % QString::number(port)
        % QLatin1Char('/');
}

} // namespace

QuickConnectServerInfo quickConnectServerInfoFromJson(const QJsonObject &answer)
{
    QuickConnectServerInfo info;
    const QJsonValue serverValue = answer.value(QStringLiteral("server"));
    const QJsonValue serviceValue = answer.value(QStringLiteral("service"));
    const QJsonValue envValue = answer.value(QStringLiteral("env"));
    // A server in any other state falls through to the "sites" branch below.
    const bool connected = serverValue.isObject() && serviceValue.isObject() && envValue.isObject()
        && serverValue.toObject().value(QStringLiteral("ds_state")) == QLatin1String("CONNECTED");
    if (connected) {
        const QJsonObject server = serverValue.toObject();
        const QJsonObject service = serviceValue.toObject();
        const int dsmPort = port(service, QStringLiteral("port")).value_or(defaultPort);

        // The relay over HTTPS at its DNS name: its certificate can be checked there, and the
        // password never crosses the internet in clear text.
        const auto relayName = text(service, QStringLiteral("relay_dn"));
        const auto relayPort = port(service, QStringLiteral("https_port"));
        if (relayName && isDnsHostName(*relayName) && relayPort && *relayPort > 0)
            info.relayUrl = QStringLiteral("https://") % *relayName % QLatin1Char(':')
                % QString::number(*relayPort) % QLatin1Char('/');

        const QJsonValue external = server.value(QStringLiteral("external"));
        if (!external.isObject())
            wrongKind(QStringLiteral("server.external"));
        // An absent or zero external port means no separate mapping: with "port" 5000 and
        // "ext_port" 0 the external address uses 5000.
        const int externalPort = port(service, QStringLiteral("ext_port")).value_or(0);
        info.externalUrl = httpBase(text(external.toObject(), QStringLiteral("ip")),
            externalPort > 0 ? externalPort : dsmPort);

        const QJsonValue interfaces = server.value(QStringLiteral("interface"));
        // The emptiness test must come before first(), which needs a non-empty array. Later
        // interfaces are not read.
        if (!interfaces.isArray() || interfaces.toArray().isEmpty()
            || !interfaces.toArray().first().isObject())
            wrongKind(QStringLiteral("server.interface"));
        const QJsonObject first = interfaces.toArray().first().toObject();
        info.interfaceUrl = httpBase(text(first, QStringLiteral("ip")), dsmPort);
        const QJsonValue ipv6 = first.value(QStringLiteral("ipv6"));
        if (ipv6.isArray()) {
            for (const QJsonValue &entry : ipv6.toArray()) {
                const QJsonObject address = entry.toObject();
                // An entry without a numeric "addr_type" reads as -1 and is skipped. The first
                // entry of type 0 ends the search, even when its address cannot be parsed.
                if (address.value(QStringLiteral("addr_type")).toInt(-1) != 0)
                    continue;
                info.ipv6Url = httpBase(text(address, QStringLiteral("address")), dsmPort);
                break;
            }
        }
        info.controlHost
            = text(answer.value(QStringLiteral("env")).toObject(), QStringLiteral("control_host"))
                  .value_or(QString());
        return info;
    }
    // Without a usable list the result stays empty, with neither addresses nor a site.
    const QJsonValue sites = answer.value(QStringLiteral("sites"));
    if (sites.isArray() && !sites.toArray().isEmpty()) {
        const QJsonValue site = sites.toArray().first();
        if (!site.isString())
            wrongKind(QStringLiteral("sites"));
        info.site = site.toString();
    }
    return info;
}

// Takes a literal IP address; a host name gives false, since nothing is resolved.
bool isPrivateNetworkAddress(const QString &address)
{
    QHostAddress host;
    if (!host.setAddress(address))
        return false;
    if (host.isLoopback() || host.isLinkLocal() || host.isUniqueLocalUnicast())
        return true;
    bool ok = false;
    const quint32 v4 = host.toIPv4Address(&ok);
    if (!ok)
        return false;
    return (v4 >> 24) == 10 || (v4 >> 20) == ((172u << 4) | 1u)
        || (v4 >> 16) == ((192u << 8) | 168u);
}

bool isDnsHostName(const QString &host)
{
    // The lookahead caps the whole name at 253 characters; each label has 1 to 63 and neither
    // starts nor ends with a hyphen.
    static const QRegularExpression label(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    if (!label.match(host).hasMatch())
        return false;
    QHostAddress address;
    return !address.setAddress(host);
}

// A dot marks a host name or IPv4 address, a colon a port, scheme or IPv6 address.
bool isBareQuickConnectId(const QString &text)
{
    const QString id = text.trimmed();
    return !id.isEmpty() && !id.contains(QLatin1Char('.')) && !id.contains(QLatin1Char(':'));
}

QStringList quickConnectParts(const QuickConnectServerInfo &info)
{
    QStringList parts;
    for (const auto &candidate : {info.interfaceUrl, info.externalUrl, info.ipv6Url}) {
        if (!candidate)
            continue;
        // QUrl gives an IPv6 host without its brackets, the form QHostAddress parses.
        const QString host = QUrl(*candidate).host();
        // The external address is often the local one again (no router in between).
        if (isPrivateNetworkAddress(host) && !parts.contains(*candidate))
            parts.append(*candidate);
    }
    // The relay skips the private range test, as it is an HTTPS address with a DNS name.
    if (info.relayUrl)
        parts.append(*info.relayUrl);
    return parts;
}
