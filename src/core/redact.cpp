/*
 * Masks credentials in URLs, headers and bodies before they are shown as text. Two name tables
 * decide what counts as a credential, and the lookups over them ignore case. redactUrl runs the
 * query through redactEncodedQuery, and redactHeaders passes its values through redactHeaderValue.
 * The functions work on copies and leave their input as it was.
 */
#include "core/redact.h"

#include <QStringList>

namespace {

const char *const credentialQueryKeys[] = {
    "u",
    "p",
    "t",
    "s",
    "apiKey",
    "api_key",
    "token",
    "X-Plex-Token",
    "_sid",
    "sid",
    "passwd",
    "otp_code",
    "appid",
    "sign",
    "key",
};

const char *const credentialHeaders[] = {
    "Authorization",
    "X-Emby-Authorization",
    "X-Emby-Token",
    "X-MediaBrowser-Token",
    "x-nd-authorization",
    "X-Plex-Token",
    "Cookie",
    "Set-Cookie",
};

const QString masked = QStringLiteral("***");

QString redactEncodedQuery(const QString &query)
{
    QStringList items = query.split(QLatin1Char('&'));
    for (QString &item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // An item without '=' counts as a bare key, so "token" becomes "token=***".
        const QString encodedKey = eq < 0 ? item : item.left(eq);
        // Only this decoded copy is matched; the output keeps the original spelling. "%74oken=abc"
        // is recognised as "token" and comes out as "%74oken=***".
        QString key = encodedKey;
        key.replace(QLatin1Char('+'), QLatin1Char(' '));
        key = QUrl::fromPercentEncoding(key.toUtf8());
        if (isCredentialQueryKey(key))
            item = encodedKey + QLatin1Char('=') + masked;
    }
    return items.join(QLatin1Char('&'));
}

} // namespace

bool isCredentialQueryKey(const QString &key)
{
    for (const char *k : credentialQueryKeys)
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isCredentialHeader(QByteArrayView name)
{
    for (const char *h : credentialHeaders)
        if (name.compare(QByteArrayView(h), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString redactUrl(const QUrl &url)
{
    QUrl copy = url;
    copy.setUserInfo(QString());
    // The query stays encoded on the way in and out, so a %26 inside a value is not taken for a
    // separator.
    if (copy.hasQuery())
        copy.setQuery(redactEncodedQuery(copy.query(QUrl::FullyEncoded)), QUrl::StrictMode);
    return copy.toString(QUrl::FullyEncoded);
}

QString redactUrl(const QString &url)
{
    return redactUrl(QUrl(url));
}

QString redactHeaderValue(QByteArrayView name, const QString &value)
{
    return isCredentialHeader(name) ? masked : value;
}

QStringList redactHeaders(const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QStringList lines;
    for (const auto &[name, value] : headers)
        lines << QString::fromLatin1(name) + QStringLiteral(": ")
                + redactHeaderValue(name, QString::fromUtf8(value));
    return lines;
}

QString redactBody(const QByteArray &body, bool isCredentialRequest)
{
    // The body is not inspected: the caller must know whether the request carries credentials.
    return isCredentialRequest ? masked : QString::fromUtf8(body);
}
