import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The data transfer page. Sender mode: what to send (custom API, network settings, servers)
// and the send to the receiver scanned before. Receiver mode: what arrived, and Save, which
// applies exactly the sections switched on and the servers picked.
SettingsPageScaffold {
    id: page
    objectName: "dataTransferPage"
    property var route: ({})
    property var arguments: ({})
    readonly property bool isSender: page.arguments.isSender === true
    readonly property alias controller: controller

    title: page.isSender ? qsTr("Send Data") : qsTr("Receive Data")

    function logoOf(kind) {
        const files = {
            "subsonic": "subsonic_logo.svg", "navidrome": "navidrome_logo.svg",
            "jellyfin": "jellyfin_logo.svg", "emby": "emby_logo.svg",
            "audioStation": "audio_station_logo.svg", "plex": "plex_logo.svg"
        }
        return files[kind] ? "qrc:/Tonvale/Pages/assets/images/" + files[kind] : ""
    }

    DataTransferController {
        id: controller
        isSender: page.isSender
        targetUrl: page.arguments.targetUrl || ""
        targetName: page.arguments.targetName || ""
        json: page.arguments.json || "{}"
        onCloseRequested: {
            if (Router.canPop)
                Router.pop()
        }
    }

    SettingsSection {
        objectName: "transferSettingsSection"
        visible: controller.showCustomApi || controller.showNetwork
        SettingsRow {
            objectName: "customApiRow"
            visible: controller.showCustomApi
            height: visible ? implicitHeight : 0
            label: qsTr("Custom API")
            isSwitch: true
            switchOn: controller.customApiOn
            onToggled: on => controller.customApiOn = on
        }
        SettingsRow {
            objectName: "networkRow"
            visible: controller.showNetwork
            height: visible ? implicitHeight : 0
            label: qsTr("Network Settings")
            description: controller.proxyText
            isSwitch: true
            switchOn: controller.networkOn
            onToggled: on => controller.networkOn = on
        }
    }

    SettingsSection {
        objectName: "librarySection"
        visible: controller.servers.length > 0
        title: qsTr("Library List")
        Repeater {
            model: controller.servers
            SettingsRow {
                required property var modelData
                objectName: "serverRow_" + modelData.id
                label: modelData.title
                logoSource: page.logoOf(modelData.kind)
                isSwitch: true
                switchOn: modelData.selected
                onToggled: on => controller.setServerSelected(modelData.id, on)
            }
        }
    }

    Label {
        objectName: "senderConfirmationCode"
        visible: controller.confirmationCode.length > 0
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        color: Theme.onSurface
        text: qsTr("Check that %1 shows this code: %2").arg(controller.targetName)
                                                       .arg(controller.confirmationCode)
    }

    Button {
        objectName: "transferButton"
        width: parent ? parent.width : 0
        height: 44
        text: controller.buttonText
        enabled: controller.buttonEnabled
        opacity: enabled ? 1 : 0.5
        highlighted: true
        onClicked: page.isSender ? controller.send() : controller.apply()
    }
}
