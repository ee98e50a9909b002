#pragma once

#include "pages/transfer/transfer_import.h"
#include "tools/transfer/data_sender.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class MusicServiceHub;

// The data transfer page: in sender mode what to send (the custom API and network switches,
// the configured servers) and the send to the receiver scanned before; in receiver mode what
// arrived, and the Save that applies exactly the switched-on sections and the selected servers.
class DataTransferController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool isSender READ isSender WRITE setIsSender NOTIFY changed)
    Q_PROPERTY(QString targetUrl READ targetUrl WRITE setTargetUrl NOTIFY changed)
    Q_PROPERTY(QString targetName READ targetName WRITE setTargetName NOTIFY changed)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY changed)
    Q_PROPERTY(bool customApiOn READ customApiOn WRITE setCustomApiOn NOTIFY changed)
    Q_PROPERTY(bool networkOn READ networkOn WRITE setNetworkOn NOTIFY changed)
    Q_PROPERTY(bool showCustomApi READ showCustomApi NOTIFY changed)
    Q_PROPERTY(bool showNetwork READ showNetwork NOTIFY changed)
    // The proxy of the network settings that would be sent or applied; empty without one.
    Q_PROPERTY(QString proxyText READ proxyText NOTIFY changed)
    // {id, title, kind, selected}
    Q_PROPERTY(QVariantList servers READ servers NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    // The six digits the receiver's screen shows too, while the sender waits.
    Q_PROPERTY(QString confirmationCode READ confirmationCode NOTIFY changed)

public:
    struct Environment
    {
        AppSettings *settings = nullptr; // none: the app's
        MusicServiceHub *hub = nullptr; // none: the app's
        DataSender::Environment sender;
        std::function<void(const std::optional<QString> &oldServerId)> restartApp; // none: app's
        std::function<void(const QString &)> showSuccessToast; // none: the app's toasts
        std::function<void(const QString &)> showErrorToast; // none: the app's toasts
    };
    // The environment of a controller a page creates (tests put theirs here).
    static std::optional<Environment> &defaultEnvironment();

    explicit DataTransferController(QObject *parent = nullptr);
    explicit DataTransferController(Environment environment, QObject *parent = nullptr);
    ~DataTransferController() override;

    void classBegin() override { }
    void componentComplete() override { }

    bool isSender() const { return m_isSender; }
    void setIsSender(bool on);
    QString targetUrl() const { return m_targetUrl; }
    void setTargetUrl(const QString &url);
    QString targetName() const { return m_targetName; }
    void setTargetName(const QString &name);
    QString json() const { return m_json; }
    // The received data (receiver mode), read defensively.
    void setJson(const QString &text);

    bool customApiOn() const { return m_customApiOn; }
    void setCustomApiOn(bool on);
    bool networkOn() const { return m_networkOn; }
    void setNetworkOn(bool on);
    bool showCustomApi() const;
    bool showNetwork() const;
    QString proxyText() const;
    QVariantList servers() const;
    QString buttonText() const;
    bool buttonEnabled() const;
    bool waiting() const;
    QString confirmationCode() const;
    const TransferImport &import() const { return m_import; }
    DataSender &sender() { return *m_sender; }

    Q_INVOKABLE void setServerSelected(const QString &id, bool on);
    // Sender mode: the export of what is chosen (a compact JSON text).
    Q_INVOKABLE QString buildExport() const;
    // Sender mode: pairs with the target, waits for its user's Accept, uploads the sealed export.
    Q_INVOKABLE void send();
    // Receiver mode: applies the switched-on sections and the selected servers.
    Q_INVOKABLE void apply();

    QCoro::Task<bool> sendNow();

Q_SIGNALS:
    void changed();
    // The page's work is done: it closes.
    void closeRequested();

private:
    AppSettings &settings() const;
    MusicServiceHub *hub() const;
    void successToast(const QString &text);
    void errorToast(const QString &text);

    Environment m_env;
    std::shared_ptr<DataSender> m_sender;
    bool m_isSender = false;
    QString m_targetUrl;
    QString m_targetName;
    QString m_json = QStringLiteral("{}");
    TransferImport m_import;
    bool m_customApiOn = false;
    bool m_networkOn = false;
    QSet<QString> m_selected;
    bool m_sending = false;
    bool m_applied = false;
};
