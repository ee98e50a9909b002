import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The shortcuts in the settings frame: the keys of the window (for information) and the
// system-wide hotkeys, each with its switch.
SettingsPageScaffold {
    id: page
    objectName: "hotkeysPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Shortcuts")

    readonly property var appShortcuts: [
        [qsTr("Play/Pause"), qsTr("Space")],
        [qsTr("Previous"), "Ctrl ←"],
        [qsTr("Next"), "Ctrl →"],
        [qsTr("Volume Up"), "Ctrl ↑"],
        [qsTr("Volume Down"), "Ctrl ↓"],
        [qsTr("Favorite/Unfavorite"), "Ctrl L"],
        [qsTr("Close Window"), "Ctrl W"],
        [qsTr("Mini Window"), "Ctrl M"],
        [qsTr("Enter Playing Page"), "Alt " + qsTr("Space")],
        [qsTr("Back to Previous Page"), "Alt ←"],
        [qsTr("Enter Search Page"), "🔍"]
    ]
    readonly property var systemHotkeys: [
        [qsTr("Play/Pause"), "playOrPause"],
        [qsTr("Previous"), "previous"],
        [qsTr("Next"), "next"],
        [qsTr("Volume Up"), "volumeUp"],
        [qsTr("Volume Down"), "volumeDown"],
        [qsTr("Favorite/Unfavorite"), "likeOrDislike"],
        [qsTr("Mini Window"), "miniMode"]
    ]

    SettingsSection {
        objectName: "appShortcutsSection"
        title: qsTr("App Shortcuts")
        Repeater {
            model: page.appShortcuts
            delegate: SettingsRow {
                required property var modelData
                objectName: "appShortcutRow"
                label: modelData[0]
                trailingText: modelData[1]
            }
        }
    }
    SettingsSection {
        objectName: "systemHotkeySection"
        title: qsTr("System Hotkey")
        Repeater {
            model: page.systemHotkeys
            delegate: SettingsRow {
                required property var modelData
                objectName: "switch_" + modelData[1]
                label: modelData[0]
                trailingText: HotkeySettings.systemKeyText(modelData[1])
                isSwitch: true
                // What the hotkeys are, not the last click.
                switchOn: HotkeySettings.systemActions.indexOf(modelData[1]) >= 0
                onToggled: on => HotkeySettings.setSystemHotkey(modelData[1], on)
            }
        }
    }
}
