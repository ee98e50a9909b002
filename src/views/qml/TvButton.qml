import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// A button of the TV layout, worked with the arrow and confirm keys: white with black content
// while it has the keyboard focus, white content (or its own colour) otherwise; 60 % white
// while the page marks it as selected. Releasing Enter, Return or Select presses it; holding
// the key (it repeats) is a long press, and its release then presses nothing.
AbstractButton {
    id: root
    property string iconSource: ""
    property real iconSize: 24
    property color color: "white"
    property bool selected: false
    readonly property bool focused: activeFocus
    readonly property color contentColor: focused ? "black" : root.color
    property bool heldLong: false
    signal longPressed()

    focusPolicy: Qt.StrongFocus
    padding: 8
    leftPadding: text.length > 0 ? 18 : 8
    rightPadding: leftPadding
    font.pixelSize: 18

    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    Keys.onPressed: event => {
        if (!isConfirmKey(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat && !root.heldLong) {
            root.heldLong = true
            root.longPressed()
        }
    }
    Keys.onReleased: event => {
        if (!isConfirmKey(event.key) || event.isAutoRepeat)
            return
        event.accepted = true
        if (root.heldLong)
            root.heldLong = false
        else
            root.clicked()
    }
    onPressAndHold: root.longPressed()

    contentItem: Row {
        spacing: root.iconSource.length > 0 && root.text.length > 0 ? 4 : 0
        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconSource.length > 0
            source: root.iconSource
            width: root.iconSize
            height: root.iconSize
            sourceSize: Qt.size(root.iconSize, root.iconSize)
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.text.length > 0
            text: root.text
            font: root.font
            color: root.contentColor
        }
    }
    background: Rectangle {
        implicitHeight: 40
        radius: height / 2
        color: root.focused ? "white"
             : root.selected ? Qt.rgba(1, 1, 1, 0.6)
             : root.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
    }
}
