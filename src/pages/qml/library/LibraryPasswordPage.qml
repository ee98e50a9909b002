import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// A new password for the library's current user, stored only after a trial login with it.
Rectangle {
    id: page
    objectName: "libraryPasswordPage"
    property var route: ({})
    property var arguments: ({})
    color: Theme.surface

    LibraryInfoController {
        id: library
        serverId: page.arguments.id || ""
        onCloseRequested: Router.pop()
    }

    // While the field has the focus the window's hotkeys are off, so typing reaches it.
    Component.onCompleted: Qt.callLater(field.forceActiveFocus)
    Component.onDestruction: {
        if (field.activeFocus)
            HotkeySettings.setTextFieldFocused(false)
    }

    Row {
        id: header
        x: 24
        y: 16
        width: parent.width - 48
        height: 44
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - saveButton.width
            text: qsTr("Password")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
        }
        Button {
            id: saveButton
            objectName: "saveButton"
            text: qsTr("Save")
            onClicked: library.savePassword(field.text)
        }
    }
    Column {
        anchors.top: header.bottom
        anchors.topMargin: 20
        x: 24
        width: parent.width - 48
        spacing: 6
        TextField {
            id: field
            objectName: "passwordField"
            width: parent.width
            echoMode: TextInput.Password
            passwordCharacter: "\u2022"
            placeholderText: qsTr("New password")
            onAccepted: library.savePassword(text)
            onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
        }
        Label {
            text: qsTr("Change the login password saved by the application")
            color: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontSizeSmall
        }
    }
}
