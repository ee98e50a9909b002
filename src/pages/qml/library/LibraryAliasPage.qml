import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The library's alias; a blank one removes it.
Rectangle {
    id: page
    objectName: "libraryAliasPage"
    property var route: ({})
    property var arguments: ({})
    color: Theme.surface

    LibraryInfoController {
        id: library
        serverId: page.arguments.id || ""
        onCloseRequested: Router.pop()
    }

    // While the field has the focus the window's hotkeys are off, so typing reaches it.
    Component.onCompleted: {
        field.text = library.alias
        Qt.callLater(field.forceActiveFocus)
    }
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
            text: qsTr("Alias")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
        }
        Button {
            id: saveButton
            objectName: "saveButton"
            // The TV layout has no save control: the field's Go saves.
            visible: !TvMode.active
            text: qsTr("Save")
            onClicked: library.saveAlias(field.text)
        }
    }
    TextField {
        id: field
        objectName: "aliasField"
        anchors.top: header.bottom
        anchors.topMargin: 20
        x: 24
        width: parent.width - 48
        placeholderText: qsTr("Alias")
        onAccepted: library.saveAlias(text)
        onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
    }
}
