import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The app, the outcome of the login and the chosen kind, in a column (a row in portrait).
Rectangle {
    id: panel
    property var controller
    property bool portrait: false
    property bool addingServer: false
    property string logo: ""
    color: "#013C6B"

    component Caption: Label {
        horizontalAlignment: Text.AlignHCenter
        color: "white"
        font.pixelSize: Theme.fontSizeBody
        elide: Text.ElideRight
    }

    Grid {
        anchors.centerIn: parent
        columns: panel.portrait ? 3 : 1
        rowSpacing: 28
        columnSpacing: 40
        horizontalItemAlignment: Grid.AlignHCenter

        Column {
            spacing: 6
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/Tonvale/Pages/assets/images/app_icon.svg"
                sourceSize: Qt.size(80, 80)
                width: 80
                height: 80
            }
            Caption {
                width: 120
                text: qsTr("Tonvale")
            }
        }
        Label {
            objectName: "loginOutcomeGlyph"
            width: 120
            height: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 30
            readonly property string outcome: panel.controller ? panel.controller.state : "idle"
            text: outcome === "success" ? "\u2714" : outcome === "fail" ? "\u2716" : "\u21c4"
            color: outcome === "success" ? "#4caf50" : outcome === "fail" ? "#f44336" : "white"
        }
        Column {
            spacing: 6
            // The chosen kind's tile inside a dashed frame.
            DashedBorderBox {
                objectName: "loginKindTile"
                anchors.horizontalCenter: parent.horizontalCenter
                Item {
                    width: 76
                    height: 76
                    Image {
                        anchors.fill: parent
                        anchors.margins: 13
                        source: panel.logo
                        sourceSize: Qt.size(50, 50)
                        visible: panel.logo.length > 0
                    }
                }
            }
            Caption {
                objectName: "loginKindCaption"
                width: 120
                text: panel.controller && panel.controller.apiTitle.length > 0
                      ? panel.controller.apiTitle : qsTr("Music Service")
            }
        }
    }

    Button {
        objectName: "loginCancelButton"
        visible: panel.addingServer
        text: qsTr("Cancel")
        flat: true
        anchors.horizontalCenter: panel.portrait ? undefined : parent.horizontalCenter
        anchors.right: panel.portrait ? parent.right : undefined
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing * 2
        palette.buttonText: "white"
        onClicked: LoginPageSwitch.hide()
    }
}
