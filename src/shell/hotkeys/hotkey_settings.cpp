/*
 * Answers the shortcuts page straight from the hotkey bloc and keeps no copy of its state. Until
 * setBloc supplies a bloc, or once that bloc is destroyed, the action list is empty and the
 * switches do nothing. A switch goes out as an event, and the page hears of the result when the
 * bloc reports a state change.
 */
#include "hotkey_settings.h"

#include "shell/hotkeys/hotkey_bloc.h"
#include "shell/qml_singleton.h"

HotkeySettings::HotkeySettings(QObject *parent)
    : QObject(parent)
{
}

HotkeySettings::~HotkeySettings()
{
    if (currentSlot() == this)
        currentSlot() = nullptr;
}

HotkeySettings *HotkeySettings::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<HotkeySettings>(engine);
}

HotkeySettings *&HotkeySettings::currentSlot()
{
    static HotkeySettings *current = nullptr;
    return current;
}

void HotkeySettings::setBloc(HotkeyBloc *bloc)
{
    // Drops the link to the previous bloc, which may still be alive and would otherwise keep
    // signalling here.
    QObject::disconnect(m_listening);
    m_bloc = bloc;
    if (bloc)
        m_listening
            = connect(bloc, &BlocBase::stateChanged, this, &HotkeySettings::systemActionsChanged);
    Q_EMIT systemActionsChanged();
}

QStringList HotkeySettings::systemActions() const
{
    QStringList names;
    if (m_bloc) {
        for (HotKeyAction action : hotkeyFields(m_bloc->state()).actions)
            names << enumName(action);
    }
    return names;
}

void HotkeySettings::setSystemHotkey(const QString &action, bool on)
{
    const std::optional<HotKeyAction> value = enumFromName<HotKeyAction>(action);
    // Ignores unknown names and requests that match the present state, such as on for an action
    // already listed, so no redundant event is sent.
    if (!value || !m_bloc || systemActions().contains(action) == on)
        return;
    m_bloc->add(UpdateSystemHotkeyEvent{*value, on ? DataAction::add : DataAction::remove});
}

QString HotkeySettings::systemKeyText(const QString &action) const
{
    const std::optional<HotKeyAction> value = enumFromName<HotKeyAction>(action);
    const std::optional<SystemHotkey> hotkey = value ? defaultSystemHotkey(*value) : std::nullopt;
    return hotkey ? systemHotkeyLabel(*hotkey) : QString();
}

void HotkeySettings::setTextFieldFocused(bool focused)
{
    if (m_bloc)
        m_bloc->add(ToggleHotkeyStatusEvent{focused});
}
