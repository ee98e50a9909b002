#pragma once

#include "service/model/enums.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

enum class HotkeyModifier { shift, command, control, alt };

// A hotkey of the whole desktop: a physical key (USB HID usage, page 7) with modifiers, known by
// its identifier (the action's name).
struct SystemHotkey
{
    QString identifier;
    std::uint32_t usageCode = 0;
    QList<HotkeyModifier> modifiers;
    bool operator==(const SystemHotkey &) const = default;
};

// The key text of a system hotkey on this desktop: "Ctrl Alt Space", "Ctrl Alt ←", ...
QString systemHotkeyLabel(const SystemHotkey &hotkey);

// The system hotkey of an action: Shift + Command plus the action's key; none for the actions
// without one (none, popPage, pushPlayingPage, pushSearchPage).
std::optional<SystemHotkey> defaultSystemHotkey(HotKeyAction action);

// A registration the desktop refused: the key is taken by another program, or the desktop has
// no system hotkeys.
class HotkeyError : public std::runtime_error
{
public:
    enum class Kind { taken, unavailable };
    HotkeyError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The platform's system-wide hotkeys.
class SystemHotkeyService
{
public:
    virtual ~SystemHotkeyService() = default;
    // Throws HotkeyError when the desktop refuses the key.
    virtual QCoro::Task<void> registerHotkey(SystemHotkey hotkey, std::function<void()> handler)
        = 0;
    virtual QCoro::Task<void> unregisterHotkey(QString identifier) = 0;
    virtual QCoro::Task<void> unregisterAll() = 0;
};

// Where hotkeys cannot exist (Wayland, offscreen): every registration fails as unavailable.
class UnavailableHotkeyService : public SystemHotkeyService
{
public:
    QCoro::Task<void> registerHotkey(SystemHotkey hotkey, std::function<void()> handler) override;
    QCoro::Task<void> unregisterHotkey(QString identifier) override;
    QCoro::Task<void> unregisterAll() override;
};
