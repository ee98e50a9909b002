/*
 * Runs one receiving session, from showing an address to handing over decrypted data. Starting the
 * server collects the addresses and yields the QR text, which carries the public key and session
 * id that later go into the key derivation. A sender's poll fills the pending fields, and the
 * user's decision or the consent timer empties them. Accepting moves the derived keys to a map by
 * pairing code, where the upload handler looks them up, uses them once and emits the plain text.
 */
#include "pages/transfer/qr_code_service_controller.h"

#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "pages/transfer/open_received_transfer.h"
#include "shell/router.h"
#include "tools/transfer/transfer_target.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace {
const QString kControllerTag = QStringLiteral("QRCodeServiceController");
} // namespace

// Returned by reference so that a caller can set it before a controller is created; the default
// constructor copies it, so later changes do not reach existing controllers.
std::optional<QRCodeServiceController::Environment> &QRCodeServiceController::defaultEnvironment()
{
    static std::optional<Environment> environment;
    return environment;
}

QRCodeServiceController::QRCodeServiceController(QObject *parent)
    : QRCodeServiceController(defaultEnvironment().value_or(Environment{}), parent)
{
}

QRCodeServiceController::QRCodeServiceController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_ownInfo(TransferDeviceInfo::local())
    , m_keyPair(TransferCrypto::KeyPair::generate())
    , m_sessionId(transferBase64Url(TransferCrypto::randomBytes(12)))
{
    // The gaps are filled here once, so the rest of the class calls both without a null check.
    if (!m_env.timers)
        m_env.timers = TimeSource::system();
    if (!m_env.localAddresses)
        m_env.localAddresses = [] { return CommonUtil::networkInfo(); };
    // The callbacks capture a bare this, which holds because this object owns the receiver and
    // stops it in its destructor.
    PackageReceiver::Callbacks callbacks;
    callbacks.describeSelf = [this](const QHostAddress &peer) { return describeSelf(peer); };
    callbacks.onPairingRequest = [this](const QString &code, const QMap<QString, QString> &query) {
        onPairingRequest(code, query);
    };
    callbacks.onData
        = [this](const QString &code, const QByteArray &body) { return onData(code, body); };
    m_receiver = std::make_unique<PackageReceiver>(m_sessionId, std::move(callbacks));
    m_consentTimer = m_env.timers->createTimer();
}

QRCodeServiceController::~QRCodeServiceController()
{
    // Stopping comes first because the pending fields and the accepted keys are declared after the
    // receiver and so are destroyed before it, while its callbacks use them.
    m_receiver->stop();
    m_consentTimer->stop();
}

void QRCodeServiceController::startServer()
{
    // Only addresses a sender accepts as a target go into the QR code.
    const bool loopback = m_env.bindAddress.isLoopback();
    // A repeated start builds the list anew, and the first address replaces whatever the user had
    // selected.
    m_addresses.clear();
    for (const QString &address : m_env.localAddresses())
        if (TransferTarget::isTransferHost(QHostAddress(address), loopback))
            m_addresses << address;
    m_selectedAddress = m_addresses.isEmpty() ? std::nullopt : std::optional(m_addresses.first());
    if (m_receiver->start(m_env.bindAddress))
        Q_EMIT changed();
    else
        logError(kControllerTag, QStringLiteral("Failed to start the receiver"));
}

QString QRCodeServiceController::qrText() const
{
    // Tests whether a port exists at all, not its number: without a running server there is
    // nothing to encode.
    if (!m_selectedAddress || !port())
        return QString();
    return TransferTarget::text(*m_selectedAddress, *port(), m_keyPair.publicKey, m_sessionId);
}

void QRCodeServiceController::selectAddress(const QString &address)
{
    if (!m_addresses.contains(address) || m_selectedAddress == address)
        return;
    m_selectedAddress = address;
    Q_EMIT changed();
}

bool QRCodeServiceController::openReceivedTransfer(const QString &text, bool pageShown)
{
    Router *router = Router::currentSlot();
    // The leading :: selects the free function; without it the name would resolve to this member.
    return router && ::openReceivedTransfer(*router, text, pageShown);
}

void QRCodeServiceController::notice(const QString &text)
{
    if (m_env.showNotice)
        m_env.showNotice(text);
    else
        ::showNotice(text);
}

void QRCodeServiceController::errorToast(const QString &text)
{
    if (m_env.showErrorToast)
        m_env.showErrorToast(text);
    else
        ::showErrorToast(text);
}

QString QRCodeServiceController::describeSelf(const QHostAddress &peer)
{
    // Once per peer, and not while a sender waits for the decision: a scan of the network does
    // not flood the screen.
    const QString peerText = peer.toString();
    // A peer that asks while a decision is pending is not recorded, so its notice can still appear
    // on a later request.
    if (!m_pendingCode && !m_announcedPeers.contains(peerText)) {
        m_announcedPeers.insert(peerText);
        notice(QCoreApplication::translate("QRCodeServiceController", "A new device has joined"));
    }
    return m_ownInfo.toJsonText();
}

// Handles the first poll of a code and its repeats alike: the first one derives the keys and fills
// the panel, a repeat from the same code just restarts the timer.
void QRCodeServiceController::onPairingRequest(
    const QString &code, const QMap<QString, QString> &query)
{
    try {
        const TransferDeviceInfo sender = TransferDeviceInfo::fromTexts(query);
        // An equal or newer version passes: with 3 here, a sender with 2 is rejected and one with
        // 3 or 4 goes on.
        if (sender.syncDataVersion < m_ownInfo.syncDataVersion) {
            logWarning(kControllerTag, QStringLiteral("对方客户端版本过低，无法建立连接"));
            m_receiver->reject(code);
            return;
        }
        if (m_pendingCode && *m_pendingCode != code) {
            // The first sender keeps the panel until the user decides about it.
            logInfo(kControllerTag, QStringLiteral("已有设备等待确认，拒绝配对码 ") + code);
            m_receiver->reject(code);
            return;
        }
        // Repeats skip the derivation, so the confirmation code on the screen stays the same while
        // the user compares it.
        if (!m_pendingCode) {
            const QByteArray senderKey = m_receiver->senderKeyOf(code);
            const QByteArray secret = TransferCrypto::x25519(m_keyPair.privateKey, senderKey);
            // The pending code is set after this step, so an exception from the key agreement
            // leaves no half-filled request behind.
            m_pendingKeys = TransferSessionKeys::derive(
                secret, m_keyPair.publicKey, senderKey, m_sessionId, code);
            m_pendingCode = code;
            m_pendingName = sender.friendlyName;
            logInfo(kControllerTag,
                QStringLiteral("等待用户同意接收 ") + sender.friendlyName + QLatin1Char('(') + code
                    + QStringLiteral(") 的数据"));
            Q_EMIT changed();
        }
        // Every poll of the pending sender gives the user the full time again.
        const QString name = *m_pendingName;
        m_consentTimer->stop();
        // Code and name are captured by value because the parameters end with this call. With 100
        // seconds allowed, polls at 0 and 40 seconds move the expiry to 140 seconds.
        m_consentTimer->startOnce(consentTimeout, [this, code, name] {
            logInfo(kControllerTag,
                QStringLiteral("等待用户同意接收 ") + name + QLatin1Char('(') + code
                    + QStringLiteral(") 的数据超时"));
            m_receiver->reject(code);
            clearPending();
            Q_EMIT changed();
        });
    } catch (const std::exception &error) {
        logError(kControllerTag, QStringLiteral("数据接收失败 ") + QString::fromUtf8(error.what()));
        // An error in a repeated poll must not take away the request the user is already looking
        // at.
        if (m_pendingCode == code)
            return;
        // A sender key that allows no agreement is refused at once.
        if (dynamic_cast<const TransferCrypto::Error *>(&error))
            m_receiver->reject(code);
    }
}

// The three fields are set and emptied together; accept() relies on this when it reads the keys
// after testing just the code.
void QRCodeServiceController::clearPending()
{
    m_pendingCode.reset();
    m_pendingName.reset();
    m_pendingKeys.reset();
}

void QRCodeServiceController::accept()
{
    if (!m_pendingCode)
        return;
    // Copied because clearPending() empties the field while the code is still needed. The keys
    // must likewise reach the map before that call.
    const QString code = *m_pendingCode;
    logInfo(kControllerTag, QStringLiteral("用户同意接收数据 ") + code);
    m_receiver->markAccepted(code);
    m_acceptedKeys.insert_or_assign(code, *m_pendingKeys);
    clearPending();
    m_consentTimer->stop();
    Q_EMIT changed();
}

void QRCodeServiceController::refuse()
{
    if (!m_pendingCode)
        return;
    const QString code = *m_pendingCode;
    logInfo(kControllerTag, QStringLiteral("用户拒绝接收数据 ") + code);
    // No key is stored for a refused code, so an upload under it would fail the lookup in
    // onData().
    m_receiver->reject(code);
    clearPending();
    m_consentTimer->stop();
    Q_EMIT changed();
}

// The result tells the receiver whether the upload was taken; exceptions end here and become a log
// entry, an error toast and false.
bool QRCodeServiceController::onData(const QString &code, const QByteArray &body)
{
    logDebug(kControllerTag, QStringLiteral("接收到数据"));
    try {
        const auto keys = m_acceptedKeys.find(code);
        if (keys == m_acceptedKeys.end())
            throw std::runtime_error("no key was agreed for the code");
        const QByteArray plain = keys->second.openPayload(code, body);
        // One payload per code: the key is gone whatever the outcome.
        m_acceptedKeys.erase(keys);
        QJsonParseError parseError{};
        // Arrays, bare values and empty text are turned down here, so listeners of received() get
        // an object's text.
        if (!QJsonDocument::fromJson(plain, &parseError).isObject())
            throw std::runtime_error("the data is not a JSON object");
        logDebug(kControllerTag, QStringLiteral("数据解密成功"));
        Q_EMIT received(QString::fromUtf8(plain));
        return true;
    } catch (const std::exception &error) {
        // Covers failures before the erase above; if the key is already gone, erasing by code does
        // nothing.
        m_acceptedKeys.erase(code);
        logError(
            kControllerTag, QStringLiteral("接收数据失败：") + QString::fromUtf8(error.what()));
        errorToast(QCoreApplication::translate("QRCodeServiceController", "Failed"));
        return false;
    }
}
