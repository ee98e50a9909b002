#pragma once

#include "core/util/time_source.h"
#include "tools/transfer/package_receiver.h"
#include "tools/transfer/transfer_crypto.h"
#include "tools/transfer/transfer_device_info.h"
#include "tools/transfer/transfer_session_keys.h"

#include <QHostAddress>
#include <QObject>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The receiving side of a device transfer, alive while the receiver page is shown: it runs the
// receiver's server with a fresh key pair and session id, offers the local addresses for the QR
// code, asks the user about the first sender that polls (showing the confirmation code both
// screens must agree on) and refuses any other sender meanwhile, and hands the decrypted data
// on through `received`.
class QRCodeServiceController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString friendlyName READ friendlyName CONSTANT)
    Q_PROPERTY(QStringList addresses READ addresses NOTIFY changed)
    Q_PROPERTY(QString selectedAddress READ selectedAddress NOTIFY changed)
    Q_PROPERTY(int port READ portOrZero NOTIFY changed)
    Q_PROPERTY(QString qrText READ qrText NOTIFY changed)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(QString pendingName READ pendingName NOTIFY changed)
    Q_PROPERTY(QString pendingConfirmationCode READ pendingConfirmationCode NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds consentTimeout{100000};

    struct Environment
    {
        // All IPv4 interfaces in the app; loopback in tests.
        QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
        std::function<QStringList()> localAddresses; // none: the machine's (networkInfo)
        std::shared_ptr<TimeSource> timers; // none: the event loop's
        std::function<void(const QString &)> showNotice; // none: the app's toasts
        std::function<void(const QString &)> showErrorToast; // none: the app's toasts
    };

    // The environment of a controller the receiver page creates (tests put loopback here).
    static std::optional<Environment> &defaultEnvironment();

    explicit QRCodeServiceController(QObject *parent = nullptr);
    explicit QRCodeServiceController(Environment environment, QObject *parent = nullptr);
    ~QRCodeServiceController() override;

    void classBegin() override { }
    void componentComplete() override { startServer(); }

    // Reads the addresses and starts the server (again); notifies once it runs.
    Q_INVOKABLE void startServer();
    Q_INVOKABLE void accept();
    Q_INVOKABLE void refuse();
    // One of `addresses` becomes the address of the QR text.
    Q_INVOKABLE void selectAddress(const QString &address);
    // The page's answer to `received` (see openReceivedTransfer), through the app's router.
    Q_INVOKABLE bool openReceivedTransfer(const QString &text, bool pageShown);

    const TransferDeviceInfo &ownInfo() const { return m_ownInfo; }
    QString friendlyName() const { return m_ownInfo.friendlyName; }
    const QStringList &addresses() const { return m_addresses; }
    QString selectedAddress() const { return m_selectedAddress.value_or(QString()); }
    std::optional<int> port() const { return m_receiver->port(); }
    int portOrZero() const { return port().value_or(0); }
    // "http://" + address + ":" + port + "#k=…&s=…"; empty without an address or a server.
    QString qrText() const;
    bool hasPending() const { return m_pendingCode.has_value(); }
    QString pendingName() const { return m_pendingName.value_or(QString()); }
    QString pendingConfirmationCode() const
    {
        return m_pendingKeys ? m_pendingKeys->confirmationCode : QString();
    }
    std::optional<QString> pendingCode() const { return m_pendingCode; }
    const PackageReceiver &receiver() const { return *m_receiver; }

Q_SIGNALS:
    void changed();
    // The decrypted data of an accepted sender: a JSON object's text.
    void received(const QString &text);

private:
    QString describeSelf(const QHostAddress &peer);
    void onPairingRequest(const QString &code, const QMap<QString, QString> &query);
    bool onData(const QString &code, const QByteArray &body);
    void clearPending();
    void notice(const QString &text);
    void errorToast(const QString &text);

    Environment m_env;
    TransferDeviceInfo m_ownInfo;
    TransferCrypto::KeyPair m_keyPair;
    QString m_sessionId;
    std::unique_ptr<PackageReceiver> m_receiver;
    QStringList m_addresses;
    std::optional<QString> m_selectedAddress;
    std::optional<QString> m_pendingCode;
    std::optional<QString> m_pendingName;
    std::optional<TransferSessionKeys> m_pendingKeys;
    std::map<QString, TransferSessionKeys> m_acceptedKeys;
    std::unique_ptr<Timer> m_consentTimer;
    QSet<QString> m_announcedPeers;
};
