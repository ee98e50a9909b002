#pragma once

#include "core/bloc/bloc.h"
#include "service/model/enums.h"
#include "shell/hotkeys/system_hotkey_service.h"

#include <QList>

#include <functional>

struct PressHotkeyEvent
{
    HotKeyAction action = HotKeyAction::none;
    bool force = false;
    QString toString() const;
};
struct PressSystemHotkeyEvent
{
    HotKeyAction action = HotKeyAction::none;
    QString toString() const;
};
struct ToggleHotkeyStatusEvent
{
    bool disabled = false;
    QString toString() const;
};
struct RegisterSystemHotkeyEvent
{
    QString toString() const { return QStringLiteral("RegisterSystemHotkeyEvent"); }
};
struct UpdateSystemHotkeyEvent
{
    HotKeyAction hotKeyAction = HotKeyAction::none;
    DataAction dataAction = DataAction::add;
    QString toString() const;
};

struct HotkeyFields
{
    HotKeyAction lastAction = HotKeyAction::none;
    bool disabled = false;
    QList<HotKeyAction> actions;
    bool operator==(const HotkeyFields &) const = default;
};
struct HotkeyInitial : HotkeyFields
{
    QString toString() const;
    bool operator==(const HotkeyInitial &) const = default;
};
struct HotkeyPressed : HotkeyFields
{
    QString id; // new for every press, so the same action twice is two states
    QString toString() const;
    bool operator==(const HotkeyPressed &) const = default;
};
struct HotkeyStatusToggled : HotkeyFields
{
    QString toString() const;
    bool operator==(const HotkeyStatusToggled &) const = default;
};
struct HotkeyConfigUpdated : HotkeyFields
{
    QString toString() const;
    bool operator==(const HotkeyConfigUpdated &) const = default;
};

using HotkeyEvent = std::variant<PressHotkeyEvent, PressSystemHotkeyEvent, ToggleHotkeyStatusEvent,
    RegisterSystemHotkeyEvent, UpdateSystemHotkeyEvent>;
using HotkeyState
    = std::variant<HotkeyInitial, HotkeyPressed, HotkeyStatusToggled, HotkeyConfigUpdated>;

const HotkeyFields &hotkeyFields(const HotkeyState &state);

// Turns every key input (keys in the window, menu items, system hotkeys) into one
// `HotkeyPressed` state that the app's hotkey listener performs; registers the system hotkeys
// the user switched on and keeps them in "desktop_settings".
class HotkeyBloc : public Bloc<HotkeyEvent, HotkeyState>
{
public:
    struct Environment
    {
        SystemHotkeyService *service = nullptr;
        // The switched-on system hotkeys as stored, and the store of a changed list.
        std::function<QList<HotKeyAction>()> storedActions;
        std::function<void(const QList<HotKeyAction> &)> saveActions;
        // A hotkey the desktop refused, told to the user (the text is translated).
        std::function<void(const QString &message)> reportFailure;
    };

    explicit HotkeyBloc(Environment env, QObject *parent = nullptr);

    // A registration refused by the desktop, as the user reads it.
    static QString failureText(const SystemHotkey &hotkey, const HotkeyError &error);

protected:
    void onEvent(const HotkeyEvent &event) override;

private:
    void press(HotKeyAction action);
    QCoro::Task<void> onRegister();
    QCoro::Task<void> onUpdate(UpdateSystemHotkeyEvent event);
    void reportRefusal(const SystemHotkey &hotkey, const HotkeyError &error);
    QCoro::Task<void> registerOne(SystemHotkey hotkey, HotKeyAction action);

    Environment m_env;
    QList<HotKeyAction> m_pendingSystemPresses;
};
