import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Pages

// Every configured server, the one in use marked; a tap opens its page, "Add" the login page.
Rectangle {
    id: page
    objectName: "libraryListPage"
    property var route: ({})
    property var arguments: ({})
    color: Theme.surface

    LibraryListController { id: libraries }

    Row {
        id: header
        x: 24
        y: 16
        width: parent.width - 48
        height: 44
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - addButton.width
            text: qsTr("Library List")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
            elide: Text.ElideRight
        }
        Button {
            id: addButton
            objectName: "addLibraryButton"
            text: qsTr("Add")
            onClicked: LoginPageSwitch.showForAdding()
        }
    }

    ListView {
        id: list
        objectName: "libraryRows"
        anchors.top: header.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 76
        clip: true
        spacing: 4
        model: libraries.rows
        delegate: ItemDelegate {
            id: row
            required property var modelData
            width: list.width
            height: 56
            onClicked: Router.pushNamed("librarySettings", {"id": modelData.id})
            background: Rectangle {
                radius: Theme.radius
                color: row.hovered ? Theme.surfaceVariant : Theme.background
            }
            contentItem: Item {
                Image {
                    id: logo
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 30
                    sourceSize.height: 30
                    source: row.modelData.logo
                }
                Label {
                    anchors.left: logo.right
                    anchors.leftMargin: 12
                    anchors.right: usingLabel.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    id: usingLabel
                    objectName: "usingLabel"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.modelData.using
                    text: row.modelData.using ? qsTr("Using") : ""
                    color: Theme.primary
                    opacity: 0.8
                }
            }
        }
    }
}
