import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// Writing to the maker: the kind of feedback, then an e-mail with a prepared subject or the
// issue tracker. Three sends without a kind bring "Latest Log" into the toolbar.
SettingsPageScaffold {
    id: page
    objectName: "feedbackPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Feedback and Suggestions")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    toolbarActions: [
        IconAction {
            objectName: "latestLogIcon"
            visible: controller.showLatestLog
            iconSource: page.icons + "music_list.svg"
            iconColor: Theme.onSurface
            iconSize: 20
            Accessible.name: qsTr("Latest Log")
            onClicked: Router.pushNamed("logViewer")
        },
        Button {
            objectName: "latestLogButton"
            visible: controller.showLatestLog
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Latest Log")
            onClicked: Router.pushNamed("logViewer")
        }
    ]

    FeedbackPageController {
        id: controller
    }

    SettingsSection {
        objectName: "typeSection"
        title: qsTr("Type")
        Repeater {
            model: controller.types
            SettingsRow {
                required property var modelData
                objectName: "typeRow"
                label: modelData.label
                checkMark: modelData.selected
                onClicked: controller.selectType(modelData.value)
            }
        }
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 10
        leftPadding: 16
        rightPadding: 16
        Button {
            objectName: "sendEmailButton"
            width: parent.width - 32
            highlighted: true
            text: qsTr("Send by Email")
            onClicked: controller.sendByEmail()
        }
        Button {
            objectName: "issueButton"
            width: parent.width - 32
            enabled: controller.hasIssueTracker
            text: qsTr("Issue on Github")
            onClicked: controller.openIssueTracker()
        }
    }
}
