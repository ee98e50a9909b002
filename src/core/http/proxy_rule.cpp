/*
 * Writes the proxy settings as a rule text and reads such a text back into a proxy, for which only
 * the entry before the first semicolon counts.
 */
#include "core/http/proxy_rule.h"

QString proxyRule(bool enableProxy, const std::optional<QString> &proxyAddress)
{
    if (!enableProxy || !proxyAddress || !proxyAddress->contains(QLatin1Char(':')))
        return QStringLiteral("DIRECT");
    return QStringLiteral("PROXY ") + *proxyAddress + QStringLiteral("; DIRECT");
}

QNetworkProxy proxyFromRule(const QString &rule)
{
    const QString first = rule.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!first.startsWith(QLatin1String("PROXY ")))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString address = first.mid(6).trimmed();
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? address.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, address.left(colon), quint16(port));
}
