import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// For finding faults: the log level of the next start, the newest log, clearing the local
// song data, and the audio output of the local player.
SettingsPageScaffold {
    id: page
    objectName: "developerPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Developer")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    DeveloperPageController {
        id: controller
    }

    SettingsSection {
        objectName: "logSection"
        title: qsTr("Log")
        SettingsRow {
            objectName: "logLevelRow"
            label: qsTr("Log Level")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#546E7A"
            ChoiceMenu {
                objectName: "logLevelMenu"
                width: 110
                options: controller.logLevels
                value: controller.debugMode
                onChoiceChanged: value => controller.chooseLogLevel(value)
            }
        }
        SettingsRow {
            objectName: "logRow"
            label: qsTr("Log")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#1E88E5"
            arrow: true
            onClicked: Router.pushNamed("logViewer")
        }
    }

    SettingsSection {
        objectName: "miscSection"
        title: qsTr("Miscellaneous")
        SettingsRow {
            objectName: "clearDatabaseRow"
            label: qsTr("Clear Database Cache")
            iconSource: page.icons + "close.svg"
            iconBackground: "#E53935"
            arrow: true
            onClicked: controller.clearDatabaseCache()
        }
    }

    SettingsSection {
        objectName: "audioDeviceSection"
        visible: controller.audioDevices.length > 0
        height: visible ? implicitHeight : 0
        title: qsTr("Audio Output Device")
        Repeater {
            model: controller.audioDevices
            SettingsRow {
                required property var modelData
                objectName: "audioDeviceRow"
                label: modelData.label
                checkMark: modelData.selected
                onClicked: controller.selectAudioDevice(modelData.name)
            }
        }
    }
}
