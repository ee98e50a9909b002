import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The page of "playlists/edit": the name, the public switch and the comment where the server
// kind has them, and Create or Save in the toolbar.
PageFrame {
    id: page
    objectName: "playlistEditPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller

    title: controller.createMode ? qsTr("Create Playlist") : qsTr("Edit Playlist")
    backgroundColor: Theme.surface

    PlaylistEditController {
        id: controller
        args: page.arguments.args || ({})
    }

    toolbarActions: [
        Button {
            objectName: "savePlaylistButton"
            // The TV layout shows no action button (the field's Enter saves).
            visible: !TvMode.active
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: controller.createMode ? qsTr("Create") : qsTr("Save")
            enabled: !controller.busy
            onClicked: controller.save()
        }
    ]

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 12

        Label {
            text: qsTr("Playlist Name")
            color: Theme.onSurface
            font.bold: true
        }
        TextField {
            id: nameField
            objectName: "playlistNameField"
            Layout.fillWidth: true
            placeholderText: qsTr("Please Enter")
            color: Theme.onSurface
            placeholderTextColor: Theme.onSurfaceVariant
            background: Rectangle {
                implicitHeight: 36
                radius: 6
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
                border.width: parent.activeFocus ? 1 : 0
                border.color: Theme.primary
            }
            text: controller.name
            onTextEdited: controller.name = text
            Component.onCompleted: forceActiveFocus()
            onAccepted: {
                if (controller.commentShown)
                    commentField.forceActiveFocus()
                else if (controller.publicShown)
                    nameField.focus = false
                else
                    controller.save()
            }
        }
        RowLayout {
            visible: controller.publicShown
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Public")
                color: Theme.onSurface
            }
            Switch {
                objectName: "publicSwitch"
                checked: controller.isPublic
                onToggled: {
                    controller.setPublicWanted(checked)
                    checked = Qt.binding(() => controller.isPublic)
                }
            }
        }
        Label {
            visible: controller.commentShown
            text: qsTr("Comment")
            color: Theme.onSurface
            font.bold: true
        }
        TextField {
            id: commentField
            objectName: "playlistCommentField"
            visible: controller.commentShown
            Layout.fillWidth: true
            placeholderText: qsTr("Optional")
            color: Theme.onSurface
            placeholderTextColor: Theme.onSurfaceVariant
            background: Rectangle {
                implicitHeight: 36
                radius: 6
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
                border.width: parent.activeFocus ? 1 : 0
                border.color: Theme.primary
            }
            text: controller.comment
            onTextEdited: controller.comment = text
        }
    }
}
