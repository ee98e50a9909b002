import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell

// The shortcuts: the keys of the window (for information) and the system-wide hotkeys, each
// with its switch.
Rectangle {
    id: page
    objectName: "hotkeysPage"
    property var route: ({})
    property var arguments: ({})
    color: Theme.surface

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

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width - 4 * Theme.spacing, 640)
            x: (parent.width - width) / 2
            spacing: Theme.spacing

            Label {
                Layout.topMargin: 2 * Theme.spacing
                text: qsTr("Shortcuts")
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeHeadline
            }
            Label {
                text: qsTr("App Shortcuts")
                color: Theme.primary
                font.bold: true
            }
            Repeater {
                model: page.appShortcuts
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: modelData[0]
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Label {
                        text: modelData[1]
                        color: Theme.onSurfaceVariant
                    }
                }
            }
            Label {
                Layout.topMargin: Theme.spacing
                text: qsTr("System Hotkey")
                color: Theme.primary
                font.bold: true
            }
            Repeater {
                model: page.systemHotkeys
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: modelData[0]
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Label {
                        text: HotkeySettings.systemKeyText(modelData[1])
                        color: Theme.onSurfaceVariant
                    }
                    Switch {
                        objectName: "switch_" + modelData[1]
                        checked: HotkeySettings.systemActions.indexOf(modelData[1]) >= 0
                        onToggled: {
                            HotkeySettings.setSystemHotkey(modelData[1], checked)
                            // The switch shows what the hotkeys are, not the last click.
                            checked = Qt.binding(() => HotkeySettings.systemActions.indexOf(
                                                     modelData[1]) >= 0)
                        }
                    }
                }
            }
        }
    }
}
