/*
 * Turns hotkey events into states and keeps the system hotkeys in step with the stored list.
 * Presses from the window and from the desktop both end in press; a desktop press comes in through
 * the handler set by registerOne, which adds an event of its own. Registering and updating run as
 * coroutines, so other events can change the state while they wait. Each new state starts as a
 * copy of the previous one's HotkeyFields, so the values an event does not touch survive the
 * change of state type.
 */
#include "hotkey_bloc.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace {

const QString tag = QStringLiteral("HotkeyBloc");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString actionsText(const QList<HotKeyAction> &actions)
{
    QStringList names;
    for (HotKeyAction action : actions)
        names << enumName(action);
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The extra text goes inside the closing brace, and must bring its own leading comma.
QString fieldsText(const QString &name, const HotkeyFields &fields, const QString &extra = {})
{
    return name + QStringLiteral(" { lastAction: ") + enumName(fields.lastAction)
        + QStringLiteral(", disabled: ") + boolText(fields.disabled) + QStringLiteral(", actions: ")
        + actionsText(fields.actions) + extra + QStringLiteral(" }");
}

} // namespace

QString PressHotkeyEvent::toString() const
{
    return QStringLiteral("PressHotkeyEvent { action: ") + enumName(action)
        + QStringLiteral(", force: ") + boolText(force) + QStringLiteral(" }");
}

QString PressSystemHotkeyEvent::toString() const
{
    return QStringLiteral("PressSystemHotkeyEvent { action: ") + enumName(action)
        + QStringLiteral(" }");
}

QString ToggleHotkeyStatusEvent::toString() const
{
    return QStringLiteral("ToggleHotkeyStatusEvent { disabled: ") + boolText(disabled)
        + QStringLiteral(" }");
}

QString UpdateSystemHotkeyEvent::toString() const
{
    return QStringLiteral("UpdateSystemHotkeyEvent { hotKeyAction: ") + enumName(hotKeyAction)
        + QStringLiteral(", dataAction: ") + enumName(dataAction) + QStringLiteral(" }");
}

QString HotkeyInitial::toString() const
{
    return fieldsText(QStringLiteral("HotkeyInitial"), *this);
}

QString HotkeyPressed::toString() const
{
    return fieldsText(QStringLiteral("HotkeyPressed"), *this, QStringLiteral(", id: ") + id);
}

QString HotkeyStatusToggled::toString() const
{
    return fieldsText(QStringLiteral("HotkeyStatusToggled"), *this);
}

QString HotkeyConfigUpdated::toString() const
{
    return fieldsText(QStringLiteral("HotkeyConfigUpdated"), *this);
}

const HotkeyFields &hotkeyFields(const HotkeyState &state)
{
    // Works because every state type derives from HotkeyFields. The explicit return type matters:
    // without it the lambda would return copies of different types, which std::visit does not
    // accept. The reference is valid only as long as the state passed in.
    return std::visit([](const auto &s) -> const HotkeyFields & { return s; }, state);
}

namespace {
HotkeyInitial initialState(const HotkeyBloc::Environment &env)
{
    HotkeyInitial initial;
    // Without a reader for the stored list the bloc starts with no system hotkeys.
    if (env.storedActions)
        initial.actions = env.storedActions();
    return initial;
}
} // namespace

// The base class is initialised before m_env, so initialState reads env before it is moved from.
HotkeyBloc::HotkeyBloc(Environment env, QObject *parent)
    : Bloc(QStringLiteral("HotkeyBloc"), initialState(env), parent)
    , m_env(std::move(env))
{
}

QString HotkeyBloc::failureText(const SystemHotkey &hotkey, const HotkeyError &error)
{
    // Only a taken key is named to the user; every other kind of error gets the general text.
    if (error.kind() == HotkeyError::Kind::taken)
        return QCoreApplication::translate("HotkeyBloc", "The hotkey %1 is used by another program")
            .arg(systemHotkeyLabel(hotkey));
    return QCoreApplication::translate(
        "HotkeyBloc", "System hotkeys are not available on this desktop");
}

void HotkeyBloc::reportRefusal(const SystemHotkey &hotkey, const HotkeyError &error)
{
    // Never a silent failure: the log has the reason, the user the key.
    logWarning(tag, QString::fromUtf8(error.what()));
    if (m_env.reportFailure)
        m_env.reportFailure(failureText(hotkey, error));
}

void HotkeyBloc::onEvent(const HotkeyEvent &event)
{
    if (const auto *e = std::get_if<PressHotkeyEvent>(&event)) {
        if (e->action == HotKeyAction::none)
            return;
        // The disabled switch stops ordinary window presses only: force passes it, and system
        // hotkeys are not checked against it.
        if (!e->force && hotkeyFields(state()).disabled)
            return;
        press(e->action);
    } else if (const auto *e = std::get_if<PressSystemHotkeyEvent>(&event)) {
        // A burst delivered before the zero-length timer fires is handled once.
        const bool first = m_pendingSystemPresses.isEmpty();
        m_pendingSystemPresses.append(e->action);
        if (!first)
            return;
        // The last action of the burst wins: if two keys arrive before the timer fires, only the
        // second becomes a state. With this as context, the timer does not fire once the bloc is
        // gone.
        QTimer::singleShot(0, this, [this] {
            const HotKeyAction action = m_pendingSystemPresses.constLast();
            // Emptied before press, so that a system press arriving as a result finds an empty
            // list and starts a new timer.
            m_pendingSystemPresses.clear();
            if (action != HotKeyAction::none)
                press(action);
        });
    } else if (const auto *e = std::get_if<ToggleHotkeyStatusEvent>(&event)) {
        HotkeyStatusToggled next;
        // Assigns only the shared base part; the state type itself is what tells listeners the
        // kind of change.
        static_cast<HotkeyFields &>(next) = hotkeyFields(state());
        next.disabled = e->disabled;
        emitState(next);
    } else if (std::holds_alternative<RegisterSystemHotkeyEvent>(event)) {
        runDetached(this, onRegister());
    } else if (const auto *e = std::get_if<UpdateSystemHotkeyEvent>(&event)) {
        runDetached(this, onUpdate(*e));
    }
}

// Checks neither the disabled switch nor the none action; onEvent does that beforehand.
void HotkeyBloc::press(HotKeyAction action)
{
    HotkeyPressed next;
    static_cast<HotkeyFields &>(next) = hotkeyFields(state());
    next.lastAction = action;
    next.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    emitState(next);
}

QCoro::Task<void> HotkeyBloc::registerOne(SystemHotkey hotkey, HotKeyAction action)
{
    // Throwing here lets the callers treat a missing service like a refusal by the desktop.
    if (!m_env.service)
        throw HotkeyError(HotkeyError::Kind::unavailable, QStringLiteral("no hotkey service"));
    const QPointer<HotkeyBloc> self(this);
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    std::function<void()> handler = [this, self, action] {
        // The service may still hold the handler after the bloc is destroyed. Using add instead of
        // press sends the key through the burst handling in onEvent.
        if (self)
            add(PressSystemHotkeyEvent{action});
    };
    co_await m_env.service->registerHotkey(std::move(hotkey), std::move(handler));
}

QCoro::Task<void> HotkeyBloc::onRegister()
{
    // A copy, because the state can be replaced while a registration is awaited.
    const QList<HotKeyAction> actions = hotkeyFields(state()).actions;
    const QPointer<HotkeyBloc> self(this);
    int count = 0;
    for (HotKeyAction action : actions) {
        const std::optional<SystemHotkey> hotkey = defaultSystemHotkey(action);
        if (!hotkey)
            continue;
        try {
            co_await registerOne(*hotkey, action);
        } catch (const HotkeyError &e) {
            // The first refusal ends the whole run: if the second of three hotkeys is refused, the
            // first stays registered and the third is not tried.
            if (self)
                reportRefusal(*hotkey, e);
            co_return; // no count is logged
        }
        if (!self)
            co_return;
        ++count;
    }
    logDebug(
        tag, QStringLiteral("已注册 ") + QString::number(count) + QStringLiteral(" 个系统热键"));
}

// Takes the event by value, since the one onEvent was given by reference may be gone when the
// coroutine resumes.
QCoro::Task<void> HotkeyBloc::onUpdate(UpdateSystemHotkeyEvent event)
{
    const std::optional<SystemHotkey> hotkey = defaultSystemHotkey(event.hotKeyAction);
    if (!hotkey)
        co_return;
    QList<HotKeyAction> actions = hotkeyFields(state()).actions;
    // Edits a copy of the list; the state gets it only at the end. Any other data action leaves
    // without saving.
    if (event.dataAction == DataAction::add)
        actions.append(event.hotKeyAction);
    else if (event.dataAction == DataAction::remove)
        actions.removeAll(event.hotKeyAction);
    else
        co_return;
    // Saved before the desktop is asked, so the user's choice is kept even when the registration
    // is refused.
    if (m_env.saveActions)
        m_env.saveActions(actions);
    const QPointer<HotkeyBloc> self(this);
    try {
        // Without a service, adding throws and is reported as a refusal, while removing skips the
        // desktop and still updates the state.
        if (event.dataAction == DataAction::add)
            co_await registerOne(*hotkey, event.hotKeyAction);
        else if (m_env.service)
            co_await m_env.service->unregisterHotkey(hotkey->identifier);
    } catch (const HotkeyError &e) {
        if (self)
            reportRefusal(*hotkey, e);
        co_return; // the settings are saved; no state
    }
    if (!self)
        co_return;
    HotkeyConfigUpdated next;
    // The fields are read again after the wait, so a press or a toggle that came in meanwhile is
    // kept; only the list is replaced.
    static_cast<HotkeyFields &>(next) = hotkeyFields(state());
    next.actions = actions;
    emitState(next);
}
