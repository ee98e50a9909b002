import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The streaming quality of one address of one server ("Default" follows the general one).
SettingsPageScaffold {
    id: page
    objectName: "hostQualityPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Online Music Quality")

    HostQualityController {
        id: controller
        serverId: page.arguments.id || ""
        host: page.arguments.host || ""
    }

    SettingsSection {
        SettingsRow {
            objectName: "defaultRow"
            label: qsTr("Default")
            checkMark: controller.found && controller.followsDefault
            onClicked: controller.choose(-1)
        }
        Repeater {
            model: controller.qualities
            delegate: SettingsRow {
                required property var modelData
                objectName: "qualityRow"
                label: modelData.label
                checkMark: modelData.selected
                onClicked: controller.choose(modelData.quality)
            }
        }
    }
}
