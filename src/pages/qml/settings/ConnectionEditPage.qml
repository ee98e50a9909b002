import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// Adds a line to a server, or edits one ("url" names it).
Rectangle {
    id: page
    objectName: "connectionEditPage"
    property var route: ({})
    property var arguments: ({})
    readonly property var controller: page.arguments.extra || null
    readonly property string oldUrl: page.arguments.url || ""
    readonly property bool editing: oldUrl.length > 0
    color: Theme.surface

    function save() {
        if (field.text.length === 0)
            return
        const url = page.controller.normalizedUrl(field.text)
        const done = page.editing ? page.controller.editLine(page.oldUrl, url)
                                  : page.controller.addLine(url)
        if (done)
            Router.pop()
        else
            ToastHost.showErrorToast(qsTr("Add failed"))
    }

    // The field takes the focus after the first frame; while it has the focus the window's
    // hotkeys are off, so typing reaches the field.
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
            text: qsTr("Connection")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
        }
        Button {
            id: saveButton
            objectName: "saveLineButton"
            text: page.editing ? qsTr("Save") : qsTr("Add")
            onClicked: page.save()
        }
    }
    TextField {
        id: field
        objectName: "lineUrlField"
        anchors.top: header.bottom
        anchors.topMargin: 20
        x: 24
        width: Math.min(parent.width - 48, 520)
        text: page.oldUrl
        placeholderText: "http://192.168.1.2:4533/"
        selectByMouse: true
        onAccepted: page.save()
        onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
    }
}
