/*
 * Runs the sending end of a transfer as coroutines over one network manager. A caller goes through
 * probeTarget, requestCode, waitForAcceptance, sealPayload and sendPayload in that order.
 * requestCode leaves the code and the keys derived with it in m_code and m_keys, and sealPayload
 * works only with that pair. Each request ends in finish, which turns a reply into an Answer
 * holding either an HTTP status and body or an error text. The network steps parse the target
 * string again themselves, so no parsed address is kept between them.
 */
#include "tools/transfer/data_sender.h"

#include "core/log/app_logger.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>

#include <stdexcept>

namespace {

const QString kSenderTag = QStringLiteral("DataSender");
// 262144 bytes; finish aborts a reply that grows past this.
constexpr qint64 kMaxSenderAnswerBytes = 256 * 1024;

// Shared by get and sendPayload, so a poll and an upload get the same timeout and redirect rule.
QNetworkRequest senderRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(DataSender::requestTimeout.count()));
    // A redirect comes back as its own 3xx status, which fails the callers' test for 200, so no
    // request moves on to a host other than the parsed target.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// None for malformed or empty text and also for valid JSON of another kind, such as [1].
std::optional<QJsonObject> jsonObjectOfAnswer(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

DataSender::DataSender(QObject *parent)
    : DataSender(Environment{}, parent)
{
}

DataSender::DataSender(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_ownInfo(TransferDeviceInfo::local())
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // Only a caller that passes a null time source gets here with none; waitForAcceptance uses the
    // pointer without a test.
    if (!m_env.timers)
        m_env.timers = TimeSource::system();
    // A transfer stays on the local network whatever proxy the app's own requests use.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

DataSender::~DataSender() = default;

std::optional<TransferTarget> DataSender::parseTarget(const QString &target) const
{
    return TransferTarget::parse(target, m_env.allowLoopback);
}

// Waits for the reply, copies out what is needed and disposes of it; the caller must not touch the
// reply afterwards.
QCoro::Task<DataSender::Answer> DataSender::finish(QNetworkReply *reply)
{
    QPointer<QNetworkReply> guard(reply);
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            // `received` is the total so far, not the size of a block: 262144 bytes pass, 262145
            // abort. The abort sets OperationCanceledError, by which the code below drops the
            // partial body even when a 200 had already arrived.
            if (received > kMaxSenderAnswerBytes)
                reply->abort();
        });
    co_await reply;
    Answer answer;
    if (!guard) {
        answer.error = QStringLiteral("the request was cut off");
        co_return answer;
    }
    // Qt sets an error on the reply for an HTTP refusal too, so the error alone cannot tell a
    // refusal from a lost connection. A 404 has a status and is returned as an answer with status
    // 404 and no error text.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Cut off: too long an answer, or the receiver fell silent.
    if (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else {
        answer.error = reply->errorString();
    }
    // The coroutine may have been resumed from the reply's own signal, so the deletion waits for
    // the event loop.
    reply->deleteLater();
    co_return answer;
}

QCoro::Task<DataSender::Answer> DataSender::get(QUrl url)
{
    QNetworkReply *reply = m_network->get(senderRequest(url));
    Answer answer = co_await finish(reply);
    co_return answer;
}

QCoro::Task<DataSender::Probe> DataSender::probeTarget(QString target)
{
    const std::optional<TransferTarget> parsed = parseTarget(target);
    if (!parsed)
        co_return Probe{TransferStatus::unsupported, std::nullopt};
    const QUrl url = parsed->url(QStringLiteral("/"));
    const Answer answer = co_await get(url);
    // A transport failure leaves the status at 0, so this one test covers unreachable hosts as
    // well as refusals.
    const std::optional<QJsonObject> object
        = answer.status == 200 ? jsonObjectOfAnswer(answer.body) : std::nullopt;
    if (!object)
        co_return Probe{TransferStatus::unsupported, std::nullopt};
    TransferDeviceInfo info;
    try {
        // The body is read again with the other JSON type because fromJson takes that one; a
        // description it throws on counts as no receiver.
        info = TransferDeviceInfo::fromJson(Json::parse(answer.body.toStdString()));
    } catch (const std::exception &) {
        co_return Probe{TransferStatus::unsupported, std::nullopt};
    }
    if (info.clientName != m_ownInfo.clientName)
        co_return Probe{TransferStatus::unsupported, std::nullopt};
    // With version 2 here, a receiver at 3 gives lowVersion along with its name, one at 1 gives
    // unsupported below, and one at 2 goes on.
    if (m_ownInfo.syncDataVersion < info.syncDataVersion)
        co_return Probe{TransferStatus::lowVersion, info.friendlyName};
    // A receiver of the older format would take the servers' secrets without the key
    // agreement: it cannot be sent to.
    if (info.syncDataVersion < m_ownInfo.syncDataVersion)
        co_return Probe{TransferStatus::unsupported, std::nullopt};
    logInfo(kSenderTag, QStringLiteral("发现目标设备：") + info.friendlyName);
    co_return Probe{std::nullopt, info.friendlyName};
}

// The code and keys are replaced together or not at all: any failure after the reset leaves both
// empty. A target that does not parse returns before the reset and keeps the earlier pair.
QCoro::Task<std::optional<QString>> DataSender::requestCode(QString target)
{
    const std::optional<TransferTarget> parsed = parseTarget(target);
    if (!parsed) {
        logError(kSenderTag,
            QStringLiteral("获取配对码失败：") + QStringLiteral("not a receiver's address"));
        co_return std::nullopt;
    }
    // Dropped before the request starts, so the old confirmation code is not shown, nor the old
    // key used, while a new one is being fetched.
    m_code.reset();
    m_keys.reset();
    Q_EMIT changed();
    TransferCrypto::KeyPair pair;
    try {
        pair = TransferCrypto::KeyPair::generate();
    } catch (const std::exception &error) {
        logError(kSenderTag, QStringLiteral("获取配对码失败：") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    QUrl url = parsed->url(QStringLiteral("/codes"));
    QUrlQuery query;
    // The receiver compares `s` with its own session and stores the key in `k` with the new code;
    // both ends later derive from that key.
    query.addQueryItem(QStringLiteral("s"), parsed->sessionId);
    query.addQueryItem(QStringLiteral("k"), transferBase64Url(pair.publicKey));
    url.setQuery(query);
    const Answer answer = co_await get(url);
    if (!answer.error.isEmpty() || answer.status != 200) {
        logError(kSenderTag,
            QStringLiteral("获取配对码失败：")
                + (answer.error.isEmpty() ? QStringLiteral("HTTP %1").arg(answer.status)
                                          : answer.error));
        co_return std::nullopt;
    }
    const std::optional<QJsonObject> object = jsonObjectOfAnswer(answer.body);
    if (!object || !object->value(QStringLiteral("code")).isString())
        co_return std::nullopt;
    const QString code = object->value(QStringLiteral("code")).toString();
    // A pairing code is a UUID in lower-case text; anything else is no receiver of ours.
    if (QUuid::fromString(code).toString(QUuid::WithoutBraces) != code || code.isEmpty()) {
        logError(
            kSenderTag, QStringLiteral("获取配对码失败：") + QStringLiteral("not a pairing code"));
        co_return std::nullopt;
    }
    try {
        // The receiver's key comes from the target, not from this answer. The code is one of the
        // inputs, so the keys cannot be derived before it arrives.
        const QByteArray secret = TransferCrypto::x25519(pair.privateKey, parsed->receiverKey);
        m_keys = TransferSessionKeys::derive(
            secret, parsed->receiverKey, pair.publicKey, parsed->sessionId, code);
    } catch (const std::exception &error) {
        logError(kSenderTag, QStringLiteral("获取配对码失败：") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    // Set last, so a stored code has its keys beside it when `changed` makes the views read
    // confirmationCode.
    m_code = code;
    Q_EMIT changed();
    co_return code;
}

void DataSender::setRemainingPolls(int value)
{
    m_remainingPolls = value;
    Q_EMIT changed();
}

// Without a budget the count left in m_remainingPolls goes on, which is 0 at first. A budget of 2
// allows three requests: two "waiting" answers lower it to 1 and 0, and a third one rejects.
QCoro::Task<TransferStatus> DataSender::waitForAcceptance(
    QString target, QString code, std::optional<int> budget)
{
    const std::optional<TransferTarget> parsed = parseTarget(target);
    if (budget)
        setRemainingPolls(*budget);
    // The sender may be deleted while this coroutine is suspended, so `self` is tested after the
    // request and after the sleep, before members are used again.
    QPointer<DataSender> self(this);
    for (;;) {
        // Tested inside the loop so that a bad target also leaves by the common exit, which sets
        // the counter to 0.
        if (!parsed) {
            logError(kSenderTag,
                QStringLiteral("检查配对结果失败：") + QStringLiteral("not a receiver's address"));
            break;
        }
        QUrl url = parsed->url(QStringLiteral("/codes/") + code);
        // Each poll carries this device's description, which the receiver hands to its pairing
        // callback.
        url.setQuery(m_ownInfo.toQuery());
        const Answer answer = co_await get(url);
        if (!self)
            co_return TransferStatus::reject;
        if (!answer.error.isEmpty() || answer.status != 200) {
            logError(kSenderTag,
                QStringLiteral("检查配对结果失败：")
                    + (answer.error.isEmpty() ? QStringLiteral("HTTP %1").arg(answer.status)
                                              : answer.error));
            break;
        }
        const std::optional<QJsonObject> object = jsonObjectOfAnswer(answer.body);
        // A body that is no object, or has no text here, gives an empty status and ends in reject
        // like any unknown word.
        const QString status
            = object ? object->value(QStringLiteral("status")).toString() : QString();
        if (status == QLatin1String("waiting")) {
            if (m_remainingPolls < 1)
                co_return TransferStatus::reject;
            setRemainingPolls(m_remainingPolls - 1);
            co_await m_env.timers->sleep(pollInterval);
            if (!self)
                co_return TransferStatus::reject;
            continue;
        }
        if (status == QLatin1String("idle")) {
            setRemainingPolls(0);
            co_return TransferStatus::idle;
        }
        break;
    }
    setRemainingPolls(0);
    co_return TransferStatus::reject;
}

// The comparison ties the keys to the code they were derived with; after a failed requestCode both
// are empty and this throws.
QByteArray DataSender::sealPayload(const QString &code, const QByteArray &plainText) const
{
    if (!m_keys || m_code != code)
        throw std::runtime_error("no key was agreed for this code");
    return m_keys->sealPayload(code, plainText);
}

QCoro::Task<void> DataSender::sendPayload(QString code, QByteArray body, QString target)
{
    const std::optional<TransferTarget> parsed = parseTarget(target);
    if (!parsed)
        throw std::runtime_error("not a receiver's address");
    QNetworkRequest request = senderRequest(parsed->url(QStringLiteral("/accept/") + code));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = m_network->post(request, body);
    const Answer answer = co_await finish(reply);
    if (!answer.error.isEmpty())
        throw std::runtime_error(answer.error.toStdString());
    // The receiver's reason is cut to 200 bytes, as in "the receiver answered 409: The code is not
    // accepted".
    if (answer.status != 200)
        throw std::runtime_error(QStringLiteral("the receiver answered %1: %2")
                                     .arg(answer.status)
                                     .arg(QString::fromUtf8(answer.body.left(200)))
                                     .toStdString());
}
