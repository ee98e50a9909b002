import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// Which lists are downloaded after start on Wi-Fi, and in which quality.
SettingsPageScaffold {
    id: page
    objectName: "autoDownloadPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Download When Launched")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_auto_download_decoration.png"

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    AutoDownloadController {
        id: controller
        Component.onCompleted: load()
    }

    SettingsSection {
        title: qsTr("Playlist")
        Repeater {
            id: sources
            model: controller.sources
            delegate: SettingsRow {
                required property var modelData
                required property int index
                objectName: "sourceRow"
                label: modelData.label
                description: index === sources.count - 1
                    ? qsTr("After the application starts, if it is on a Wi-Fi network, it will automatically download the songs in the playlist.")
                    : ""
                iconSource: page.icons + (modelData.kind === "starred" ? "star.svg"
                    : modelData.kind === "frequently" ? "replay.svg" : "music_list.svg")
                iconBackground: modelData.kind === "starred" ? "#FB8C00"
                    : modelData.kind === "frequently" ? "#E53935" : "#1E88E5"
                isSwitch: true
                switchOn: modelData.on
                onToggled: on => controller.setSource(modelData.key, on)
            }
        }
    }
    SettingsSection {
        title: qsTr("Download Audio Quality")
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
}
