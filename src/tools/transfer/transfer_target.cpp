/*
 * Writes a receiver's address text and reads it back under strict rules. parse checks the URL's
 * shape, port, host and fragment in turn and gives none at the first failure, then builds the
 * target from the checked parts. The host rule is shared with isTransferHost, so an address a
 * receiver offers is judged as parse judges it.
 */
#include "tools/transfer/transfer_target.h"

#include "tools/transfer/transfer_crypto.h"

#include <QHostAddress>
#include <QUrlQuery>

namespace {

bool transferHostAllowed(const QHostAddress &address, bool allowLoopback)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    static const std::pair<QHostAddress, int> ranges[] = {
        {QHostAddress(QStringLiteral("10.0.0.0")), 8},
        {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16},
        {QHostAddress(QStringLiteral("169.254.0.0")), 16},
    };
    for (const auto &[subnet, length] : ranges)
        if (address.isInSubnet(subnet, length))
            return true;
    return allowLoopback && address.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8);
}

bool isSessionIdText(const QString &text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-')
            && c != QLatin1Char('_'))
            return false;
    return true;
}

} // namespace

QString transferBase64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> transferFromBase64Url(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString TransferTarget::baseText() const
{
    return base.toString(QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

QUrl TransferTarget::url(const QString &path) const
{
    QUrl out = base;
    out.setPath(path);
    return out;
}

QString TransferTarget::text(
    const QString &address, int port, const QByteArray &receiverKey, const QString &sessionId)
{
    // The parts are joined unchecked and unescaped. For parse to accept the result, the address
    // must be in an allowed range, the key 32 bytes long and the id made of the characters
    // isSessionIdText permits.
    return QStringLiteral("http://") + address + QLatin1Char(':') + QString::number(port)
        + QStringLiteral("#k=") + transferBase64Url(receiverKey) + QStringLiteral("&s=")
        + sessionId;
}

std::optional<TransferTarget> TransferTarget::parse(const QString &text, bool allowLoopback)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty()
        || !url.path().isEmpty() || url.hasQuery() || !url.hasFragment())
        return std::nullopt;
    // port() gives -1 when the text names none, which the range test refuses, so port 80 is not
    // assumed.
    const int port = url.port();
    if (port < 1 || port > 65535)
        return std::nullopt;
    QHostAddress host;
    // Only the dotted form of four decimal numbers: no shortened or octal forms.
    // QUrl writes shortened forms ("192.168.1") out in full: the text itself must spell it so.
    if (!host.setAddress(url.host())
        || !text.trimmed().startsWith(
            QStringLiteral("http://") + host.toString() + QLatin1Char(':'))
        || !transferHostAllowed(host, allowLoopback))
        return std::nullopt;
    // The fragment is split while still encoded, so an escaped "&" stays inside its value.
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    const QString keyText = fragment.queryItemValue(QStringLiteral("k"));
    const QString session = fragment.queryItemValue(QStringLiteral("s"));
    const std::optional<QByteArray> key = transferFromBase64Url(keyText);
    // A missing "k" decodes to zero bytes and a missing "s" is an empty id, so both fail here.
    if (!key || key->size() != TransferCrypto::keySize || !isSessionIdText(session))
        return std::nullopt;
    // Building the base anew keeps the fragment, and with it the key, out of the URLs made from
    // it.
    TransferTarget target;
    target.base.setScheme(QStringLiteral("http"));
    target.base.setHost(host.toString());
    target.base.setPort(port);
    target.receiverKey = *key;
    target.sessionId = session;
    return target;
}

bool TransferTarget::isTransferHost(const QHostAddress &address, bool allowLoopback)
{
    return transferHostAllowed(address, allowLoopback);
}
