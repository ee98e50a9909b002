import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The streaming quality on Wi-Fi, the DLNA compatible mode and the transcode format.
SettingsPageScaffold {
    id: page
    objectName: "onlineQualityPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Online Music Quality")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_transcode_decoration.png"

    OnlineQualityController {
        id: controller
    }

    SettingsSection {
        title: qsTr("Wifi network Audio Quality")
        Repeater {
            model: controller.qualities
            delegate: SettingsRow {
                required property var modelData
                objectName: "qualityRow"
                label: modelData.label
                checkMark: modelData.selected
                onClicked: controller.chooseQuality(modelData.quality)
            }
        }
    }
    SettingsSection {
        visible: !TvMode.active
        SettingsRow {
            objectName: "dlnaCompatibleRow"
            label: qsTr("DLNA Compatible Mode")
            description: qsTr("Solve the problem of some formats not being playable on DLNA devices through server transcoding")
            isSwitch: true
            switchOn: controller.dlnaCompatibleMode
            onToggled: on => controller.dlnaCompatibleMode = on
        }
    }
    SettingsSection {
        title: qsTr("Transcode Format")
        Repeater {
            model: controller.formats
            delegate: SettingsRow {
                required property var modelData
                objectName: "formatRow"
                label: modelData.label
                description: modelData.description
                checkMark: modelData.selected
                onClicked: controller.chooseFormat(modelData.format)
            }
        }
    }
}
