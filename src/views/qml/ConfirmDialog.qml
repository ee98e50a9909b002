import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The standard confirmation, drawn as an alert: the tip icon, the title, the message, an
// optional check box and the buttons stacked, primary first. The primary button closes with
// true (with a check box: {confirmed: true, optionChecked}); the secondary one with false.
Rectangle {
    id: dialog
    objectName: "confirmDialog"
    property int type: 3
    property string title: ""
    property string message: ""
    property string confirmText: ""
    property string cancelText: ""
    property bool cancelEnabled: true
    property string optionLabel: ""
    property bool optionChecked: false
    // Set by QML callers that act themselves instead of closing with the default result.
    property var onConfirm: null
    property var onCancel: null
    property string placement: "centre"

    implicitWidth: 300
    implicitHeight: content.implicitHeight + 40
    radius: 12
    color: Theme.surfaceVariant

    function confirmPressed() {
        if (onConfirm) {
            onConfirm(optionChecked)
            return
        }
        DialogHost.close(optionLabel.length > 0
                         ? { "confirmed": true, "optionChecked": optionChecked }
                         : true)
    }
    function cancelPressed() {
        if (onCancel) {
            onCancel(false)
            return
        }
        DialogHost.close(false)
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 20
        spacing: 10

        TipIcon {
            Layout.alignment: Qt.AlignHCenter
            kind: dialog.type
        }
        Label {
            objectName: "confirmTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: dialog.title
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
        }
        TextEdit {
            objectName: "confirmMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            readOnly: true
            selectByMouse: true
            cursorVisible: false
            text: dialog.message
            textFormat: TextEdit.PlainText
            color: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontSizeBody
            font.family: Theme.fontFamily
        }
        RowLayout {
            visible: dialog.optionLabel.length > 0
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            CheckBox {
                objectName: "confirmOption"
                checked: dialog.optionChecked
                onToggled: dialog.optionChecked = checked
                indicator.width: 14
                indicator.height: 14
            }
            Label {
                text: dialog.optionLabel
                color: Theme.onSurfaceVariant
            }
        }
        Button {
            objectName: "confirmButton"
            Layout.fillWidth: true
            highlighted: true
            text: dialog.confirmText
            onClicked: dialog.confirmPressed()
        }
        Button {
            objectName: "cancelButton"
            Layout.fillWidth: true
            visible: dialog.cancelText.length > 0
            enabled: dialog.cancelEnabled
            flat: true
            text: dialog.cancelText
            onClicked: dialog.cancelPressed()
        }
    }
}
