import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The fields a login needs for the chosen kind, the direct-mode switch, Login (or Add) and
// Reselect. The texts survive changes of the kind.
FocusScope {
    id: form
    objectName: "loginForm"
    property var controller
    property bool addingServer: false
    signal reselected()

    // The rule texts of the last validation, by field.
    property var errors: ({})

    function submit() {
        const refused = controller.login(hostField.text, qcIdField.text, usernameField.text,
                                         passwordField.text)
        form.errors = refused
        if (Object.keys(refused).length === 0 && form.Window.window)
            form.Window.window.contentItem.forceActiveFocus()
    }
    function reselect() {
        form.errors = ({})
        controller.reselect()
        if (form.Window.window)
            form.Window.window.contentItem.forceActiveFocus()
        form.reselected()
    }
    // The controls in their traversal order; hidden ones are skipped.
    function controls() {
        return [hostField, qcIdField, usernameField, passwordField, directSwitch, loginButton,
                reselectButton].filter(c => c.visible)
    }
    function focusFirst() {
        const first = controls()[0]
        first.focusInput ? first.focusInput() : first.forceActiveFocus()
    }
    function moveFocus(step) {
        const list = controls()
        const focused = c => c.inputFocused !== undefined ? c.inputFocused : c.activeFocus
        const take = c => c.focusInput ? c.focusInput() : c.forceActiveFocus()
        const at = list.findIndex(focused)
        if (at < 0) {
            take(list[0])
            return
        }
        const next = at + step
        if (next >= 0 && next < list.length)
            take(list[next])
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left) {
            form.reselect()
            event.accepted = true
        } else if (event.key === Qt.Key_Up) {
            form.moveFocus(-1)
            event.accepted = true
        } else if (event.key === Qt.Key_Down) {
            form.moveFocus(1)
            event.accepted = true
        }
    }

    Connections {
        target: form.controller
        function onFormShown() {
            form.forceActiveFocus()
        }
    }

    component Field: Column {
        id: field
        property alias text: input.text
        property alias label: caption.text
        property alias placeholder: input.placeholderText
        property alias echoMode: input.echoMode
        property string error: ""
        signal accepted()
        function focusInput() { input.forceActiveFocus() }
        readonly property bool inputFocused: input.activeFocus
        width: parent.width
        spacing: 4
        Label {
            id: caption
            color: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontSizeSmall
        }
        TextField {
            id: input
            objectName: field.objectName + "Input"
            width: parent.width
            selectByMouse: true
            onAccepted: field.accepted()
        }
        Label {
            objectName: field.objectName + "Error"
            visible: field.error.length > 0
            width: parent.width
            text: field.error
            color: Theme.error
            font.pixelSize: Theme.fontSizeSmall
            wrapMode: Text.Wrap
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 40
        clip: true

        Column {
            id: column
            width: Math.min(parent.width - 48, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14

            Label {
                text: qsTr("Login")
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeHeadline
                font.bold: true
            }
            Field {
                id: hostField
                objectName: "hostField"
                visible: form.controller.showsHostField
                label: qsTr("Host Address")
                placeholder: "http://"
                error: form.errors.host || ""
                onAccepted: (qcIdField.visible ? qcIdField : usernameField).focusInput()
            }
            Field {
                id: qcIdField
                objectName: "qcIdField"
                visible: form.controller.showsQcIdField
                label: qsTr("Address or QuickConnect ID")
                error: form.errors.qcId || ""
                onAccepted: usernameField.focusInput()
            }
            Field {
                id: usernameField
                objectName: "usernameField"
                label: qsTr("Username")
                error: form.errors.username || ""
                onAccepted: passwordField.focusInput()
            }
            Field {
                id: passwordField
                objectName: "passwordField"
                label: qsTr("Password")
                echoMode: TextInput.Password
                error: form.errors.password || ""
                onAccepted: form.submit()
            }
            Row {
                spacing: 8
                width: parent.width
                ToolButton {
                    id: directInfo
                    objectName: "directModeInfo"
                    text: "\u24d8"
                    font.pixelSize: 18
                    onClicked: directTip.open()
                    ToolTip {
                        id: directTip
                        timeout: 5000
                        width: Math.min(360, form.width - 40)
                        text: qsTr("Direct mode will bypass the data synchronization process between the application and the server, directly using data from the server. This can be useful when the music library is large, but some functions may be limited.")
                        contentItem: Label {
                            text: directTip.text
                            wrapMode: Text.Wrap
                            color: Theme.inverseOnSurface
                        }
                        background: Rectangle {
                            color: Theme.inverseSurface
                            radius: 6
                        }
                        y: -height - 6
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Direct Mode")
                    color: Theme.onSurface
                    width: parent.width - directInfo.width - directSwitch.width - 16
                    elide: Text.ElideRight
                }
                Switch {
                    id: directSwitch
                    objectName: "directModeSwitch"
                    checked: form.controller.directMode
                    onToggled: form.controller.setDirectMode(checked)
                }
            }
            Button {
                id: loginButton
                objectName: "loginButton"
                width: parent.width
                highlighted: true
                text: form.addingServer ? qsTr("Add") : qsTr("Login")
                onClicked: form.submit()
            }
            Button {
                id: reselectButton
                objectName: "reselectButton"
                width: parent.width
                flat: true
                text: qsTr("Reselect")
                palette.buttonText: Theme.primary
                onClicked: form.reselect()
            }
        }
    }
}
