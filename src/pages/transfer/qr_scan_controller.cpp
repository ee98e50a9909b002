/*
 * Turns a picture, clipboard content or typed text into one trimmed result, then probes that
 * address and opens the transfer page. All inputs end in setScannedText(), which stores the text
 * without judging it, so whether it names a usable receiver is decided by the probe. The probe
 * runs as a coroutine that can outlive the controller, hence the shared sender and the guarded
 * pointer.
 */
#include "pages/transfer/qr_scan_controller.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "shell/qr/qr_reader.h"
#include "shell/router.h"
#include "views/toast_host.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>

namespace {

const QString kScanTag = QStringLiteral("QrScanPage");

// The text arrives as a variable, which the translation tools cannot extract, so callers mark
// their literals with QT_TRANSLATE_NOOP under the same context.
QString scanText(const char *source)
{
    return QCoreApplication::translate("QrCodeScannerPage", source);
}

} // namespace

std::optional<QrScanController::Environment> &QrScanController::defaultEnvironment()
{
    static std::optional<Environment> environment;
    return environment;
}

QrScanController::QrScanController(QObject *parent)
    : QrScanController(defaultEnvironment().value_or(Environment{}), parent)
{
}

// The sender must read m_env, as the parameter has been moved from by then; this relies on m_env
// being declared first.
QrScanController::QrScanController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_sender(std::make_shared<DataSender>(m_env.sender))
{
}

QrScanController::~QrScanController() = default;

void QrScanController::errorToast(const QString &text)
{
    if (m_env.showErrorToast)
        m_env.showErrorToast(text);
    else
        ::showErrorToast(text);
}

void QrScanController::setScannedText(const QString &text)
{
    // Trimming precedes the comparison, so the same address with a trailing blank emits nothing.
    // Blank text clears the result.
    const QString trimmed = text.trimmed();
    if (trimmed == m_result)
        return;
    m_result = trimmed;
    Q_EMIT changed();
}

bool QrScanController::readImage(const QImage &image)
{
    const std::optional<QrReading> reading = readQrCode(image);
    // A code holding just blanks counts as none, and the previous result stays.
    if (!reading || reading->text.trimmed().isEmpty()) {
        errorToast(
            scanText(QT_TRANSLATE_NOOP("QrCodeScannerPage", "No QR code found in the picture")));
        return false;
    }
    setScannedText(reading->text);
    return true;
}

bool QrScanController::readImageFile(const QUrl &file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    const QImage image(path);
    if (image.isNull()) {
        logWarning(kScanTag, QStringLiteral("Cannot read the picture ") + path);
        errorToast(
            scanText(QT_TRANSLATE_NOOP("QrCodeScannerPage", "No QR code found in the picture")));
        return false;
    }
    return readImage(image);
}

bool QrScanController::pasteFromClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    // A picture wins when the clipboard offers both; if it holds no code, the text is not tried.
    if (data && data->hasImage())
        return readImage(clipboard->image());
    const QString text = data && data->hasText() ? data->text().trimmed() : QString();
    if (text.isEmpty()) {
        errorToast(scanText(
            QT_TRANSLATE_NOOP("QrCodeScannerPage", "The clipboard holds no QR code or address")));
        return false;
    }
    setScannedText(text);
    return true;
}

void QrScanController::open()
{
    if (!hasResult())
        return;
    // The pointer is passed as a parameter because the coroutine frame keeps parameters, whereas
    // captures would die with the temporary lambda.
    runDetached(
        m_sender,
        [](QPointer<QrScanController> self) -> QCoro::Task<void> {
            co_await self->connectToScannedDevice();
        }(this),
        [](const QString &error) { logError(kScanTag, error); });
}

QCoro::Task<bool> QrScanController::connectToScannedDevice()
{
    // These copies serve the time after the suspension: the user may change the result or close
    // the page meanwhile.
    const std::shared_ptr<DataSender> sender = m_sender;
    const QPointer<QrScanController> self(this);
    const QString target = m_result;
    ::showLoading();
    const DataSender::Probe probe = co_await sender->probeTarget(target);
    ::dismissLoading();
    // The loading display is dismissed before this check so that it also disappears when the
    // controller is gone; members may be used only after it.
    if (!self)
        co_return false;
    if (probe.status == TransferStatus::unsupported) {
        errorToast(
            scanText(QT_TRANSLATE_NOOP("QrCodeScannerPage", "Unable to perform this operation")));
        co_return false;
    }
    if (probe.status == TransferStatus::lowVersion) {
        errorToast(scanText(
            QT_TRANSLATE_NOOP("QrCodeScannerPage", "The current client version is too low")));
        co_return false;
    }
    const QString name = probe.friendlyName.value_or(QString());
    if (m_env.openTransfer) {
        m_env.openTransfer(target, name);
    } else if (Router *router = Router::currentSlot()) {
        router->pushNamed(QStringLiteral("dataTransfer"), {},
            QVariantMap{{QStringLiteral("targetUrl"), target}, {QStringLiteral("targetName"), name},
                {QStringLiteral("isSender"), QStringLiteral("true")}});
    }
    co_return true;
}
