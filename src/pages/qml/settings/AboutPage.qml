import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The app's identity and version, whether a newer build is known, the way to the feedback
// page and the website, and the hidden switch into developer mode (seven taps on the version).
SettingsPageScaffold {
    id: page
    objectName: "aboutPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("About")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_about_decoration.png"
    decorationMaxHeight: 300

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    AboutPageController {
        id: controller
    }

    Column {
        objectName: "aboutHeader"
        width: parent ? parent.width : 0
        spacing: 10
        topPadding: 20
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            radius: 30
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
            Image {
                anchors.centerIn: parent
                width: 84
                height: 84
                sourceSize: Qt.size(84, 84)
                source: page.icons + "app_icon.svg"
            }
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tonvale"
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.bold: true
            font.pixelSize: 20
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Connect your music")
            color: Theme.onSurfaceVariant
            font.pixelSize: 14
            bottomPadding: 10
        }
    }

    SettingsSection {
        SettingsRow {
            objectName: "versionRow"
            label: qsTr("Current Version")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#1E88E5"
            Label {
                objectName: "versionText"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: controller.version
                textFormat: Text.PlainText
                color: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g,
                               Theme.onSurfaceVariant.b, 0.7)
                font.pixelSize: 16
            }
            onClicked: controller.onVersionTapped()
        }
        SettingsRow {
            objectName: "checkUpdateRow"
            label: qsTr("Check for Updates")
            description: VersionProvider.hasUpdate ? qsTr("New version available")
                                                   : qsTr("Already the latest version")
            iconSource: page.icons + "update.svg"
            iconBackground: "#43A047"
            onClicked: {
                if (VersionProvider.hasUpdate)
                    DialogHost.open("UpdateDialog", {}, true)
            }
        }
        SettingsRow {
            objectName: "developerRow"
            visible: controller.developerMode
            height: visible ? implicitHeight : 0
            label: qsTr("Developer")
            iconSource: page.icons + "gear.svg"
            iconBackground: "#546E7A"
            arrow: true
            onClicked: Router.push("/settings/developer")
        }
        SettingsRow {
            objectName: "feedbackRow"
            visible: !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Feedback and Suggestions")
            iconSource: page.icons + "person.svg"
            iconBackground: "#FB8C00"
            arrow: true
            onClicked: Router.push("/settings/feedback")
        }
        SettingsRow {
            objectName: "websiteRow"
            enabled: controller.hasWebsite
            label: qsTr("Official Website")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#8E24AA"
            arrow: true
            onClicked: controller.openWebsite()
        }
    }
}
