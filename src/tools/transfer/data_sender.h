#pragma once

#include "core/util/time_source.h"
#include "tools/transfer/transfer_crypto.h"
#include "tools/transfer/transfer_device_info.h"
#include "tools/transfer/transfer_session_keys.h"
#include "tools/transfer/transfer_status.h"
#include "tools/transfer/transfer_target.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The sending side of a device transfer: checks that an address is a receiver of this app with
// the same transfer format, asks for a pairing code bound to a fresh key pair of its own,
// shows the confirmation code while it polls for the receiver's decision, and uploads the
// payload sealed with the agreed key. Each user of it makes its own.
class DataSender : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int remainingPolls READ remainingPolls NOTIFY changed)
    Q_PROPERTY(QString confirmationCode READ confirmationCode NOTIFY changed)

public:
    static constexpr int pollBudget = 120;
    static constexpr std::chrono::milliseconds pollInterval{1000};
    // Longest silence of the receiver within one request.
    static constexpr std::chrono::milliseconds requestTimeout{3000};

    struct Environment
    {
        std::shared_ptr<TimeSource> timers = TimeSource::system();
        // Tests: a receiver on 127.0.0.1 is a valid target.
        bool allowLoopback = false;
    };

    struct Probe
    {
        std::optional<TransferStatus> status; // none: a receiver that can take a payload
        std::optional<QString> friendlyName;
        bool operator==(const Probe &) const = default;
    };

    explicit DataSender(QObject *parent = nullptr);
    explicit DataSender(Environment environment, QObject *parent = nullptr);
    ~DataSender() override;

    const TransferDeviceInfo &ownInfo() const { return m_ownInfo; }
    int remainingPolls() const { return m_remainingPolls; }
    // The six digits to compare with the receiver's screen, empty until a code was obtained.
    QString confirmationCode() const { return m_keys ? m_keys->confirmationCode : QString(); }

    // The target as this sender reads it (none when it is no receiver's address).
    std::optional<TransferTarget> parseTarget(const QString &target) const;

    // unsupported for an address that is no private receiver's address, an unreachable one,
    // another product or an older transfer format; lowVersion for a newer one.
    QCoro::Task<Probe> probeTarget(QString target);
    // A new pairing code for a new key pair of this sender, or none (logged).
    QCoro::Task<std::optional<QString>> requestCode(QString target);
    // idle once the receiver's user accepted the code, reject otherwise (refused, out of
    // budget, a failed poll).
    QCoro::Task<TransferStatus> waitForAcceptance(
        QString target, QString code, std::optional<int> budget = std::nullopt);
    // The upload body of `plainText`, sealed with the key agreed for the code obtained last;
    // throws std::runtime_error for another code.
    QByteArray sealPayload(const QString &code, const QByteArray &plainText) const;
    // Uploads a sealed body; throws std::runtime_error unless the receiver answers that it
    // holds the data.
    QCoro::Task<void> sendPayload(QString code, QByteArray body, QString target);

Q_SIGNALS:
    void changed();

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        QString error; // transport failure, empty when an answer came
    };
    QCoro::Task<Answer> get(QUrl url);
    QCoro::Task<Answer> finish(QNetworkReply *reply);
    void setRemainingPolls(int value);

    Environment m_env;
    TransferDeviceInfo m_ownInfo;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<QString> m_code;
    std::optional<TransferSessionKeys> m_keys;
    int m_remainingPolls = 0;
};
