/*
 * Takes one dialog slot through its states: open, closing while the content stays for its exit,
 * then empty or replaced. show() installs at once when the slot is empty, else it parks the
 * request in m_pending until m_showTimer fires; close() settles the result and leaves the clearing
 * to a timer. Results travel through a shared completion, which open() turns into a QML signal and
 * confirm() awaits and decodes.
 */
#include "views/dialog_host.h"

#include "core/async/detached.h"
#include "shell/qml_singleton.h"

DialogHost::DialogHost(QObject *parent)
    : DialogHost(QtTimer::factory(), parent)
{
}

DialogHost::DialogHost(TimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_timers(std::move(timers))
{
}

DialogHost::~DialogHost()
{
    // Whoever still waits gets none rather than waiting for ever.
    if (m_pending)
        m_pending->result->complete(QVariant());
    if (m_completer)
        m_completer->complete(QVariant());
}

std::unique_ptr<Timer> DialogHost::makeTimer()
{
    return m_timers();
}

DialogHost::Result DialogHost::show(DialogContent content, bool centerWhenWide, bool centerWhenTall)
{
    Pending next{
        std::move(content), centerWhenWide, centerWhenTall, AsyncCompletion<QVariant>::create()};
    // Copied before `next` is moved away; the caller and the host share this completion.
    Result result = next.result;
    if (m_pending) {
        // A show still waiting is replaced before its dialog appeared: it ends with none too.
        m_pending->result->complete(QVariant());
        // The running timer is kept. If B is asked for at 0 ms and C at 150 ms, C appears at 200
        // ms and B never does.
        m_pending = std::move(next);
        return result;
    }
    if (!m_content) {
        install(std::move(next));
        return result;
    }
    // Ends the dialog on show with none, unless close() has already given it a result.
    complete(QVariant());
    m_pending = std::move(next);
    m_showTimer = makeTimer();
    m_showTimer->startOnce(std::chrono::milliseconds(kAnimationMs), [this] {
        Pending pending = std::move(*m_pending);
        // Emptied before the install: if it stayed set, a later show() would only replace it, with
        // no timer left to bring it up.
        m_pending.reset();
        install(std::move(pending));
    });
    return result;
}

void DialogHost::install(Pending pending)
{
    m_centerWhenTall = pending.centerWhenTall;
    m_centerWhenWide = pending.centerWhenWide;
    m_content = std::move(pending.content);
    m_visible = true;
    m_open = true;
    ++m_generation;
    m_completer = std::move(pending.result);
    Q_EMIT changed();
}

// Content and visibility stay, so the dialog can animate out. The first result wins: after
// close(true), the complete() of a following show() doesn't change it.
void DialogHost::complete(const QVariant &result)
{
    m_open = false;
    if (m_completer && !m_completer->isDone())
        m_completer->complete(result);
    Q_EMIT changed();
}

void DialogHost::close(const QVariant &result)
{
    complete(result);
    // Timers that have run are dropped here, never from inside their own callback.
    std::erase_if(m_closeTimers, [](const auto &t) { return !t->isActive(); });
    const int closing = m_generation;
    auto timer = makeTimer();
    // Stays valid when the vector grows, since only the owning pointers move, not the timers.
    Timer *raw = timer.get();
    m_closeTimers.push_back(std::move(timer));
    raw->startOnce(std::chrono::milliseconds(kAnimationMs), [this, closing] {
        // A dialog shown since this close started is not cleared with it.
        if (m_generation == closing && !m_pending) {
            m_content.reset();
            m_visible = false;
            Q_EMIT changed();
        }
    });
}

DialogRequest *DialogHost::open(
    const QString &view, const QVariantMap &properties, bool centerWhenWide, bool centerWhenTall)
{
    auto *request = new DialogRequest(this);
    QPointer<DialogRequest> guard(request);
    Result result = show(DialogContent{view, properties}, centerWhenWide, centerWhenTall);
    // The result and the guard are parameters, not captures: a coroutine keeps its parameters in
    // its frame, while captures would go with the temporary lambda.
    runDetached(nullptr, [](Result result, QPointer<DialogRequest> guard) -> QCoro::Task<void> {
        const QVariant value = co_await wait(result);
        if (guard) {
            Q_EMIT guard->finished(value);
            guard->deleteLater();
        }
    }(result, guard));
    return request;
}

QUrl DialogHost::contentUrl() const
{
    if (!m_content)
        return {};
    // A colon marks a full URL; a bare name such as ConfirmDialog becomes ConfirmDialog.qml in the
    // views' resource folder.
    if (m_content->view.contains(QLatin1Char(':')))
        return QUrl(m_content->view);
    return QUrl(
        QStringLiteral("qrc:/Tonvale/Views/qml/") + m_content->view + QStringLiteral(".qml"));
}

DialogHost *&DialogHost::currentSlot()
{
    static DialogHost *current = nullptr;
    return current;
}

DialogHost *DialogHost::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<DialogHost>(engine);
}

DialogContent ConfirmDialog::content() const
{
    // The keys are the property names the view is created with. An absent text is passed as an
    // empty string, so the view can't tell the two apart.
    return DialogContent{QStringLiteral("ConfirmDialog"),
        QVariantMap{
            {QStringLiteral("type"), int(type)},
            {QStringLiteral("title"), title},
            {QStringLiteral("message"), message},
            {QStringLiteral("confirmText"), confirmText},
            {QStringLiteral("cancelText"), cancelText.value_or(QString())},
            {QStringLiteral("cancelEnabled"), cancelEnabled},
            {QStringLiteral("optionLabel"), optionLabel.value_or(QString())},
        }};
}

ConfirmOutcome confirmOutcome(const QVariant &result)
{
    // A plain true gives {true, false}. A map counts only when its "confirmed" is a real bool, so
    // a number 1 there, like an invalid value, reads as not confirmed.
    if (result.typeId() == QMetaType::Bool)
        return ConfirmOutcome{result.toBool(), false};
    const QVariantMap map = result.toMap();
    const QVariant confirmed = map.value(QStringLiteral("confirmed"));
    if (confirmed.typeId() != QMetaType::Bool)
        return {};
    return ConfirmOutcome{confirmed.toBool(), map.value(QStringLiteral("optionChecked")).toBool()};
}

QCoro::Task<ConfirmOutcome> confirm(DialogHost &host, ConfirmDialog dialog)
{
    // The host is used only here, before the wait; afterwards the coroutine needs just the result.
    DialogHost::Result result = host.show(dialog.content(), true, true);
    co_return confirmOutcome(co_await wait(result));
}
