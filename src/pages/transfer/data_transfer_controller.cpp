/*
 * Runs both ends of a transfer between two devices: one mode sends chosen settings and servers,
 * the other applies a received JSON text. m_isSender decides whether the rows and the proxy text
 * come from the app's own settings or from the parsed import, while the selection and the two
 * switches serve both modes. Both send() and apply() are gated by buttonEnabled(). Sending asks
 * for a code, waits until the other side accepts, then seals and uploads the data. Applying
 * happens once and ends by closing the page, restarting the app or just disabling the button.
 */
#include "pages/transfer/data_transfer_controller.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "core/util/current_instance.h"
#include "pages/login/login_services.h"
#include "pages/transfer/transfer_export.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString kTransferPageTag = QStringLiteral("DataTransferPage");

QString transferText(const char *source)
{
    return QCoreApplication::translate("DataTransferPage", source);
}

QString serverKindTitle(MusicServerType kind)
{
    // There is no default branch, so compilers can warn about an enumerator left out; the empty
    // text after the switch serves values outside the enum.
    switch (kind) {
    case MusicServerType::subsonic:
        return QStringLiteral("Subsonic");
    case MusicServerType::navidrome:
        return QStringLiteral("Navidrome");
    case MusicServerType::jellyfin:
        return QStringLiteral("Jellyfin");
    case MusicServerType::emby:
        return QStringLiteral("Emby");
    case MusicServerType::audioStation:
        return QStringLiteral("Audio Station");
    case MusicServerType::plex:
        return QStringLiteral("Plex");
    }
    return QString();
}

} // namespace

// Returns a reference to one static slot, which callers can fill. The constructor copies the
// value, so a change affects controllers made afterwards.
std::optional<DataTransferController::Environment> &DataTransferController::defaultEnvironment()
{
    static std::optional<Environment> environment;
    return environment;
}

DataTransferController::DataTransferController(QObject *parent)
    : DataTransferController(defaultEnvironment().value_or(Environment{}), parent)
{
}

// m_sender is built from m_env, so m_env has to stay declared before it. The sender is shared so
// that a running send can keep it alive after the page is gone.
DataTransferController::DataTransferController(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_sender(std::make_shared<DataSender>(m_env.sender))
{
    // The waiting state, the code and the button text come from the sender, so its changes are
    // passed on as this object's own.
    connect(m_sender.get(), &DataSender::changed, this, &DataTransferController::changed);
}

// A send still waiting for the receiver stops there: nothing is uploaded after the page closed.
DataTransferController::~DataTransferController() = default;

AppSettings &DataTransferController::settings() const
{
    return m_env.settings ? *m_env.settings : AppSettings::instance();
}

// May return null; apply() checks for that before it does anything.
MusicServiceHub *DataTransferController::hub() const
{
    return m_env.hub ? m_env.hub : CurrentInstance<MusicServiceHub>::find();
}

void DataTransferController::setIsSender(bool on)
{
    if (m_isSender == on)
        return;
    m_isSender = on;
    Q_EMIT changed();
}

void DataTransferController::setTargetUrl(const QString &url)
{
    if (m_targetUrl == url)
        return;
    m_targetUrl = url;
    Q_EMIT changed();
}

void DataTransferController::setTargetName(const QString &name)
{
    if (m_targetName == name)
        return;
    m_targetName = name;
    Q_EMIT changed();
}

void DataTransferController::setJson(const QString &text)
{
    m_json = text;
    // The old selection belongs to the replaced data, so it is cleared with each new text, even an
    // identical one.
    m_import = TransferImport::parse(text);
    m_selected.clear();
    Q_EMIT changed();
}

void DataTransferController::setCustomApiOn(bool on)
{
    if (m_customApiOn == on)
        return;
    m_customApiOn = on;
    Q_EMIT changed();
}

void DataTransferController::setNetworkOn(bool on)
{
    if (m_networkOn == on)
        return;
    m_networkOn = on;
    Q_EMIT changed();
}

bool DataTransferController::showCustomApi() const
{
    // A sender can always offer the entry; a receiver sees it when the received data contains it.
    return m_isSender || m_import.customApi().has_value();
}

// Whenever the received data holds network settings: a proxy is never applied unseen.
bool DataTransferController::showNetwork() const
{
    return m_isSender || m_import.network().has_value();
}

QString DataTransferController::proxyText() const
{
    // Stays empty when received data has no network part, which gives an empty text instead of "No
    // proxy".
    std::optional<NetworkSettings> network;
    if (m_isSender)
        network = settings().network;
    else
        network = m_import.network();
    if (!network)
        return QString();
    const QString address = network->proxyAddress.value_or(QString());
    // A proxy switched on without an address falls through to "No proxy"; an address that is
    // switched off is still shown.
    if (network->enableProxy && !address.isEmpty())
        return transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Proxy: %1")).arg(address);
    if (!address.isEmpty())
        return transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Proxy off (%1)")).arg(address);
    return transferText(QT_TRANSLATE_NOOP("DataTransferPage", "No proxy"));
}

QVariantList DataTransferController::servers() const
{
    QVariantList out;
    // Shared by both modes so their rows have the same keys. A server without a nickname is titled
    // by its kind, for example "Jellyfin".
    const auto add = [&](const ServerConfig &config) {
        const QString nickname = config.nickname.value_or(QString());
        out << QVariantMap{{QStringLiteral("id"), config.id},
            {QStringLiteral("title"),
                nickname.isEmpty() ? serverKindTitle(config.serverType) : nickname},
            {QStringLiteral("kind"), enumName(config.serverType)},
            {QStringLiteral("selected"), m_selected.contains(config.id)}};
    };
    if (m_isSender) {
        for (const ServerConfig &config : settings().musicServer.servers())
            add(config);
    } else {
        for (const ServerConfig &config : m_import.servers())
            add(config);
    }
    return out;
}

void DataTransferController::setServerSelected(const QString &id, bool on)
{
    if (on == m_selected.contains(id))
        return;
    if (on)
        m_selected.insert(id);
    else
        m_selected.remove(id);
    Q_EMIT changed();
}

bool DataTransferController::waiting() const
{
    // Derived from the sender's poll count instead of a flag of its own; m_sending covers the
    // stages of a send in which no polls remain.
    return m_sender->remainingPolls() >= 1;
}

QString DataTransferController::buttonText() const
{
    if (!m_isSender)
        return transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Save"));
    if (!waiting())
        return transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Send to %1")).arg(m_targetName);
    return transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Waiting for %1 to receive..."))
        .arg(m_targetName);
}

bool DataTransferController::buttonEnabled() const
{
    // Only servers listed on this page count: a selection cannot name one that is not shown.
    bool anyShown = false;
    // The rows are built anew for each call, so the check follows the current mode and data.
    for (const QVariant &row : servers())
        anyShown = anyShown || row.toMap().value(QStringLiteral("selected")).toBool();
    // m_sending blocks a second press while the code is requested or the data uploaded, when
    // waiting() may be false. m_applied is not reset in this code after a successful apply().
    return !waiting() && !m_sending && !m_applied && anyShown;
}

QString DataTransferController::confirmationCode() const
{
    return waiting() ? m_sender->confirmationCode() : QString();
}

// Reads the switches and the selection when called. sendNow() calls it after acceptance, so
// changes made during the wait are included.
QString DataTransferController::buildExport() const
{
    TransferExportChoice choice;
    choice.customApi = m_customApiOn;
    choice.network = m_networkOn;
    choice.serverIds = QStringList(m_selected.begin(), m_selected.end());
    return buildTransferExport(settings(), choice);
}

void DataTransferController::successToast(const QString &text)
{
    // A hook in the environment takes the place of the app's own toast.
    if (m_env.showSuccessToast)
        m_env.showSuccessToast(text);
    else
        ::showSuccessToast(text);
}

void DataTransferController::errorToast(const QString &text)
{
    if (m_env.showErrorToast)
        m_env.showErrorToast(text);
    else
        ::showErrorToast(text);
}

void DataTransferController::send()
{
    if (!m_isSender || !buttonEnabled())
        return;
    // The lambda takes the pointer as a parameter and captures nothing: parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the first
    // suspension.
    runDetached(
        m_sender,
        [](QPointer<DataTransferController> self) -> QCoro::Task<void> {
            co_await self->sendNow();
        }(this),
        [](const QString &error) {
            logError(kTransferPageTag, QStringLiteral("发送数据失败：") + error);
        });
}

// Gives true once the data is sent. The sender and target are held as locals, so they outlive the
// page and a later change of m_targetUrl does not redirect a running send.
QCoro::Task<bool> DataTransferController::sendNow()
{
    // What the steps after a wait may touch: the page may be gone by then.
    const std::shared_ptr<DataSender> sender = m_sender;
    const QPointer<DataTransferController> self(this);
    const QString target = m_targetUrl;
    const QString failed = transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Sent Failed"));
    // Set before the first wait, so the button is disabled from the start.
    m_sending = true;
    Q_EMIT changed();
    // Ends a send that the page lived to see: clears the flag, updates the button and hands back
    // the result. It checks self first, since it writes to members.
    const auto finished = [&](bool ok) {
        if (self) {
            m_sending = false;
            Q_EMIT changed();
        }
        return ok;
    };

    ::showLoading();
    // The loading display covers just this request. It is dismissed before the check of self, so
    // it goes away even if the page closed meanwhile.
    const std::optional<QString> code = co_await sender->requestCode(target);
    ::dismissLoading();
    if (!self)
        co_return false;
    if (!code) {
        errorToast(failed);
        co_return finished(false);
    }
    logInfo(kTransferPageTag, QStringLiteral("等待对方接受配对码 ") + *code);
    const TransferStatus status
        = co_await sender->waitForAcceptance(target, *code, DataSender::pollBudget);
    if (!self)
        co_return false;
    // Acceptance is reported as idle here; other statuses end the send with an error toast.
    if (status != TransferStatus::idle) {
        errorToast(failed);
        co_return finished(false);
    }
    logInfo(kTransferPageTag, QStringLiteral("对方已接受配对码 ") + *code);
    QString error;
    // Building, sealing and uploading share one handler, so a failure in any of them ends in the
    // same toast. The error is kept as text, because self must be checked before members are used.
    try {
        const QByteArray body = sender->sealPayload(*code, buildExport().toUtf8());
        co_await sender->sendPayload(*code, body, target);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    // Checked for success and failure alike: without the page neither toast is shown.
    if (!self)
        co_return false;
    if (!error.isEmpty()) {
        logError(kTransferPageTag, QStringLiteral("发送数据失败：") + error);
        errorToast(failed);
        co_return finished(false);
    }
    successToast(transferText(QT_TRANSLATE_NOOP("DataTransferPage", "Sent Success")));
    // The state is reset before closing is requested, because a receiver of that signal may
    // destroy the controller. No member is used after it.
    finished(true);
    Q_EMIT closeRequested();
    co_return true;
}

// Runs without suspending, so unlike sendNow() it needs no check that the page still exists.
void DataTransferController::apply()
{
    if (m_isSender || !buttonEnabled())
        return;
    MusicServiceHub *services = hub();
    if (!services) {
        logError(kTransferPageTag, QStringLiteral("no music service hub"));
        return;
    }
    ::showLoading();
    TransferImport::Choice choice;
    choice.customApi = m_customApiOn;
    choice.network = m_networkOn;
    choice.serverIds = m_selected;
    // The outcome decides what follows. Without a current service the page closes. With one and,
    // say, 2 servers added, the app restarts; with 0 added the page stays open and the button
    // disabled.
    const TransferImport::Outcome outcome = m_import.apply(choice, settings(), *services);
    ::dismissLoading();
    // Applied once: a second Save would add the same servers again under new ids.
    m_applied = true;
    Q_EMIT changed();
    if (!outcome.hasCurrentService) {
        Q_EMIT closeRequested();
        return;
    }
    if (outcome.serversAdded > 0) {
        // The environment's hook comes first, then the one registered with the login services; if
        // neither is set, nothing restarts.
        if (m_env.restartApp)
            m_env.restartApp(outcome.oldServerId);
        else if (LoginServices *login = LoginServices::currentSlot(); login && login->restartApp)
            login->restartApp(outcome.oldServerId);
    }
}
