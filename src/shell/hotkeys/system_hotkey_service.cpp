/*
 * Maps an action to its default desktop hotkey, turns a hotkey into the text users see, and
 * supplies the service for desktops without such hotkeys. Default hotkeys are stored with Shift
 * and Command, which the label shows as Ctrl and Alt. A key code added to defaultSystemHotkey also
 * needs a case or range in keyLabel, or its label ends in a question mark.
 */
#include "system_hotkey_service.h"

#include <QStringList>

namespace {

QString keyLabel(std::uint32_t usageCode)
{
    // Space and the arrows have fixed texts; letters follow from their offset, so 0x7000F is 11
    // past 0x70004 and gives "L".
    switch (usageCode) {
    case 0x7002C:
        return QStringLiteral("Space");
    case 0x7004F:
        return QStringLiteral("→");
    case 0x70050:
        return QStringLiteral("←");
    case 0x70052:
        return QStringLiteral("↑");
    case 0x70051:
        return QStringLiteral("↓");
    default:
        break;
    }
    // Letters: usage 0x70004 is "A".
    if (usageCode >= 0x70004 && usageCode <= 0x7001D)
        return QString(QChar(u'A' + char16_t(usageCode - 0x70004)));
    return QStringLiteral("?");
}

} // namespace

QString systemHotkeyLabel(const SystemHotkey &hotkey)
{
    // Shift + Command moves windows on common Linux desktops: it becomes Ctrl + Alt here.
    QStringList parts;
    // Shift and Control share one part, so a hotkey with both still shows a single Ctrl.
    if (hotkey.modifiers.contains(HotkeyModifier::shift)
        || hotkey.modifiers.contains(HotkeyModifier::control))
        parts << QStringLiteral("Ctrl");
    if (hotkey.modifiers.contains(HotkeyModifier::command)
        || hotkey.modifiers.contains(HotkeyModifier::alt))
        parts << QStringLiteral("Alt");
    parts << keyLabel(hotkey.usageCode);
    return parts.join(QLatin1Char(' '));
}

std::optional<SystemHotkey> defaultSystemHotkey(HotKeyAction action)
{
    std::uint32_t code = 0;
    switch (action) {
    case HotKeyAction::playOrPause:
        code = 0x7002C;
        break;
    case HotKeyAction::next:
        code = 0x7004F;
        break;
    case HotKeyAction::previous:
        code = 0x70050;
        break;
    case HotKeyAction::volumeUp:
        code = 0x70052;
        break;
    case HotKeyAction::volumeDown:
        code = 0x70051;
        break;
    case HotKeyAction::likeOrDislike:
        code = 0x7000F;
        break;
    case HotKeyAction::miniMode:
        code = 0x70010;
        break;
    case HotKeyAction::closeWindow:
        code = 0x7001A;
        break;
    default:
        return std::nullopt;
    }
    return SystemHotkey{enumName(action), code, {HotkeyModifier::shift, HotkeyModifier::command}};
}

QCoro::Task<void> UnavailableHotkeyService::registerHotkey(SystemHotkey, std::function<void()>)
{
    throw HotkeyError(HotkeyError::Kind::unavailable,
        QStringLiteral("system hotkeys are not available on this desktop"));
    // Never reached, but it makes this function a coroutine: the error is kept in the task and
    // thrown where the caller awaits it, not at the call.
    co_return;
}

QCoro::Task<void> UnavailableHotkeyService::unregisterHotkey(QString)
{
    co_return;
}

QCoro::Task<void> UnavailableHotkeyService::unregisterAll()
{
    co_return;
}
