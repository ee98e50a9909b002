import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The question before streaming over a mobile network while that is not allowed. Each button
// closes the dialog with its choice: "lift" (for good), "liftThisTimeOnly" or "cancel".
Rectangle {
    id: dialog
    objectName: "mobileDataPromptDialog"
    property string placement: "centre"

    implicitWidth: 320
    implicitHeight: content.implicitHeight + 40
    radius: 12
    color: Theme.surfaceVariant

    component ChoiceButton: Button {
        id: button
        property color tint: Theme.onSurfaceVariant
        property bool filled: false
        Layout.fillWidth: true
        implicitHeight: 36
        background: Rectangle {
            radius: 8
            color: button.filled ? button.tint : "transparent"
            border.width: button.filled ? 0 : 1
            border.color: Qt.rgba(button.tint.r, button.tint.g, button.tint.b, 0.5)
            opacity: button.down ? 0.8 : 1
        }
        contentItem: Label {
            text: button.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: button.filled ? Theme.onPrimary : button.tint
            font.pixelSize: Theme.fontSizeBody
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 20
        spacing: 12

        Label {
            objectName: "mobileDataTitle"
            Layout.fillWidth: true
            text: qsTr("Tips")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "mobileDataMessage"
            Layout.fillWidth: true
            text: qsTr("The current setting prohibits the transfer of songs under mobile networks. Do you want to lift the restriction and continue playing?")
            color: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontSizeBody
            wrapMode: Text.Wrap
            lineHeight: 1.8
        }
        ChoiceButton {
            objectName: "mobileDataLift"
            text: qsTr("Lift")
            tint: Theme.danger
            filled: true
            onClicked: DialogHost.close("lift")
        }
        ChoiceButton {
            objectName: "mobileDataLiftOnce"
            text: qsTr("Lift this time only")
            tint: Theme.primary
            filled: true
            onClicked: DialogHost.close("liftThisTimeOnly")
        }
        ChoiceButton {
            objectName: "mobileDataCancel"
            text: qsTr("Cancel")
            onClicked: DialogHost.close("cancel")
        }
    }
}
