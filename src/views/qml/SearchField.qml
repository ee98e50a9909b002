import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The search box: the page hears of the text 500 ms after the last keystroke.
Item {
    id: root

    property color backgroundColor: Theme.dark ? "black" : "white"
    property alias text: controller.text
    readonly property alias input: field

    signal searchChanged(string text)

    implicitWidth: 240
    implicitHeight: field.implicitHeight + 24

    SearchFieldController {
        id: controller
        onSearchChanged: text => root.searchChanged(text)
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        radius: 16
        color: root.backgroundColor

        IconAction {
            id: magnifier
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "../assets/icons/search.svg"
            iconColor: Theme.onSurfaceVariant
            enabled: false
        }
        TextField {
            id: field
            anchors.left: magnifier.right
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: qsTr("Search")
            color: Theme.onSurface
            placeholderTextColor: Theme.onSurfaceVariant
            background: null
            selectByMouse: true
            text: controller.text
            onTextEdited: controller.text = text
        }
        IconAction {
            id: clearButton
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: controller.clearVisible
            iconSource: "../assets/icons/clear.svg"
            iconColor: Theme.onSurfaceVariant
            iconSize: 16
            onClicked: {
                controller.clear();
                field.cursorPosition = 0;
            }
        }
    }
}
