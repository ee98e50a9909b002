#pragma once

#include "tools/transfer/data_sender.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QImage;

// The scan page: a receiver's address read from a picture file, from the clipboard (a picture
// or the address as text) or typed, shown as the result line; Open probes it and opens the
// transfer page in sender mode.
class QrScanController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    // This build reads codes from pictures only (no camera support).
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable CONSTANT)

public:
    struct Environment
    {
        DataSender::Environment sender;
        // The transfer page in sender mode for a probed receiver; none: the app's router.
        std::function<void(const QString &targetUrl, const QString &targetName)> openTransfer;
        std::function<void(const QString &)> showErrorToast; // none: the app's toasts
    };
    static std::optional<Environment> &defaultEnvironment();

    explicit QrScanController(QObject *parent = nullptr);
    explicit QrScanController(Environment environment, QObject *parent = nullptr);
    ~QrScanController() override;

    QString result() const { return m_result; }
    bool hasResult() const { return !m_result.isEmpty(); }
    static bool cameraAvailable() { return false; }

    // False (and an error toast) when the picture holds no QR code.
    bool readImage(const QImage &image);
    Q_INVOKABLE bool readImageFile(const QUrl &file);
    // A picture on the clipboard is read as a code, a text is taken as the address.
    Q_INVOKABLE bool pasteFromClipboard();
    // A scanned or typed text; surrounding blanks are dropped.
    Q_INVOKABLE void setScannedText(const QString &text);
    Q_INVOKABLE void open();

    // Probes the result and opens the transfer page; false when the target was refused.
    QCoro::Task<bool> connectToScannedDevice();

Q_SIGNALS:
    void changed();

private:
    void errorToast(const QString &text);

    Environment m_env;
    std::shared_ptr<DataSender> m_sender;
    QString m_result;
};
