/*
 * Holds the state of three layers, toasts, one notice and one loading display, and signals each
 * change so that QML reads it again. Each toast owns a timer that runs twice, first for its
 * showing time and then for its fade, and finds its toast by key. The free functions at the end
 * pass their call to the host in currentSlot(); without one, messages go to the log and loading
 * calls do nothing.
 */
#include "views/toast_host.h"

#include "core/log/app_logger.h"

#include "shell/qml_singleton.h"
#include <QCoreApplication>

#include <algorithm>

namespace {

const QString kTag = QStringLiteral("Toast");

} // namespace

ToastHost::ToastHost(QObject *parent)
    : ToastHost(QtTimer::factory(), parent)
{
}

// m_timers is declared before m_noticeTimer and so is initialised first; the notice timer must be
// made from the member, as the parameter has been moved from by then.
ToastHost::ToastHost(TimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_timers(std::move(timers))
    , m_noticeTimer(m_timers())
{
}

ToastHost::~ToastHost() = default;

void ToastHost::showSuccessToast(const QString &message)
{
    showToast(ToastKind::success, message);
}

void ToastHost::showWarningToast(const QString &message)
{
    showToast(ToastKind::warning, message);
}

void ToastHost::showErrorToast(const QVariant &message)
{
    const QString text = message.isNull() || !message.isValid()
        ? QCoreApplication::translate("Toasts", "Unknown Error")
        : message.toString();
    showToast(ToastKind::error, text);
}

void ToastHost::showToast(ToastKind kind, const QString &message)
{
    // Keys only grow and are not reused, so the map's order is the showing order and a late
    // callback cannot hit a newer toast.
    const int key = m_nextKey++;
    Toast &toast = m_toasts[key];
    toast.message = message;
    toast.kind = kind;
    toast.timer = m_timers();
    // Its own 2.5 s, then its own fade; a newer toast never shortens it.
    toast.timer->startOnce(std::chrono::milliseconds(kToastMs), [this, key] {
        // The callback captures the key, not a reference, and looks the toast up again, so an
        // entry that has gone is simply passed over.
        auto it = m_toasts.find(key);
        if (it == m_toasts.end())
            return;
        // The toast stays in the list, marked as closing, for another 200 ms so that the view can
        // fade it: it is removed about 2700 ms after it was shown.
        it->second.closing = true;
        Q_EMIT toastsChanged();
        it->second.timer->startOnce(std::chrono::milliseconds(kFadeMs), [this, key] {
            // The timer runs this from inside itself: it goes once the call is over.
            auto found = m_toasts.find(key);
            if (found == m_toasts.end())
                return;
            // Taken out of the map first, because erasing the entry would destroy the timer whose
            // callback is still running.
            std::unique_ptr<Timer> timer = std::move(found->second.timer);
            m_toasts.erase(found);
            Q_EMIT toastsChanged();
            // The queued call holds the last reference and releases the timer from the event loop.
            // A shared_ptr keeps the lambda copyable, which a unique_ptr would not.
            QMetaObject::invokeMethod(
                this, [t = std::shared_ptr<Timer>(std::move(timer))] {}, Qt::QueuedConnection);
        });
    });
    Q_EMIT toastsChanged();
}

QVariantList ToastHost::toasts() const
{
    QVariantList list;
    for (const auto &[key, toast] : m_toasts) {
        list << QVariantMap{
            {QStringLiteral("key"), key},
            {QStringLiteral("message"), toast.message},
            {QStringLiteral("kind"), int(toast.kind)},
            {QStringLiteral("closing"), toast.closing},
        };
    }
    return list;
}

void ToastHost::showNotice(const QString &message)
{
    // One notice at a time: a second one takes over its bubble and its 2 s start again.
    m_notice = message;
    m_noticeShown = true;
    m_noticeTimer->startOnce(std::chrono::milliseconds(kNoticeMs), [this] {
        // Only the flag is cleared; the text stays until the next notice replaces it.
        m_noticeShown = false;
        Q_EMIT noticeChanged();
    });
    Q_EMIT noticeChanged();
}

void ToastHost::showLoading(const QVariant &message, const QVariant &progress)
{
    m_loadingMessage = message.isNull() || !message.isValid()
        ? QCoreApplication::translate("Toasts", "Loading...")
        : message.toString();
    // Clamping keeps a given progress apart from the spinner's -1: -0.2 becomes 0 and 1.3 becomes
    // 1.
    m_loadingProgress = progress.isNull() || !progress.isValid()
        ? -1.0
        : std::clamp(progress.toDouble(), 0.0, 1.0);
    m_loadingShown = true;
    Q_EMIT loadingChanged();
}

// Loading calls are not counted: one dismissal hides the layer however often it was shown, and a
// further one emits no signal.
void ToastHost::dismissLoading()
{
    if (!m_loadingShown)
        return;
    m_loadingShown = false;
    Q_EMIT loadingChanged();
}

// Returns a reference so that the registering code can set and clear the pointer. The slot does
// not own the host, so it must be cleared before that host is destroyed.
ToastHost *&ToastHost::currentSlot()
{
    static ToastHost *current = nullptr;
    return current;
}

ToastHost *ToastHost::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<ToastHost>(engine);
}

void showSuccessToast(const QString &message)
{
    if (ToastHost *host = ToastHost::currentSlot())
        host->showSuccessToast(message);
    else
        logInfo(kTag, message);
}

void showWarningToast(const QString &message)
{
    if (ToastHost *host = ToastHost::currentSlot())
        host->showWarningToast(message);
    else
        logWarning(kTag, message);
}

void showErrorToast(const std::optional<QString> &message)
{
    // A missing message is passed on as an invalid QVariant, for which the host puts in its
    // translated text; the log gets the untranslated one.
    if (ToastHost *host = ToastHost::currentSlot())
        host->showErrorToast(message ? QVariant(*message) : QVariant());
    else
        logError(kTag, message.value_or(QStringLiteral("Unknown Error")));
}

void showNotice(const QString &message)
{
    if (ToastHost *host = ToastHost::currentSlot())
        host->showNotice(message);
    else
        logInfo(kTag, message);
}

void showLoading(const std::optional<QString> &message, std::optional<double> progress)
{
    if (ToastHost *host = ToastHost::currentSlot())
        host->showLoading(
            message ? QVariant(*message) : QVariant(), progress ? QVariant(*progress) : QVariant());
}

void dismissLoading()
{
    if (ToastHost *host = ToastHost::currentSlot())
        host->dismissLoading();
}
