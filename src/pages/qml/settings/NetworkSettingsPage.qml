import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The HTTP proxy of the app's requests and a check that the current server answers through
// the address as typed.
SettingsPageScaffold {
    id: page
    objectName: "networkSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Network Settings")
    toolbarActions: [
        Button {
            objectName: "networkSave"
            flat: true
            font.bold: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Save")
            onClicked: controller.save(addressField.text)
        }
    ]

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    NetworkSettingsController {
        id: controller
    }

    Component.onDestruction: {
        if (addressField.activeFocus)
            HotkeySettings.setTextFieldFocused(false)
    }

    SettingsSection {
        objectName: "proxySection"
        SettingsRow {
            objectName: "enableProxyRow"
            label: qsTr("Enable Proxy")
            iconSource: page.icons + "radio.svg"
            iconBackground: "#1E88E5"
            isSwitch: true
            switchOn: controller.enableProxy
            onToggled: on => controller.enableProxy = on
        }
        SettingsRow {
            objectName: "proxyAddressRow"
            label: qsTr("Proxy Address")
            description: qsTr("Please do not intercept requests to localhost, as it may cause the song to be unplayable.")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#00897B"
            onClicked: addressField.forceActiveFocus()
            TextField {
                id: addressField
                objectName: "proxyAddressField"
                anchors.verticalCenter: parent.verticalCenter
                width: 200
                text: controller.proxyAddress
                placeholderText: "127.0.0.1:7890"
                color: Theme.onSurface
                placeholderTextColor: Theme.onSurfaceVariant
                background: Rectangle {
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: addressField.activeFocus ? Theme.primary : page.dividerColor
                }
                horizontalAlignment: TextInput.AlignRight
                inputMethodHints: Qt.ImhUrlCharactersOnly
                selectByMouse: true
                onAccepted: controller.submitAddress(text)
                onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
            }
        }
    }

    SettingsSection {
        objectName: "checkSection"
        SettingsRow {
            objectName: "checkConnectionRow"
            label: qsTr("Check Connection")
            iconSource: page.icons + "update.svg"
            iconBackground: "#43A047"
            enabled: !controller.testing && controller.serverAddress.length > 0
            trailingText: controller.serverAddress.length > 0 ? controller.serverAddress
                                                               : qsTr("Unknown")
            onClicked: controller.checkConnection(addressField.text)
        }
    }
}
