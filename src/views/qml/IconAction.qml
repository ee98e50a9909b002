import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// An icon button: the icon in the given colour, 40% opacity while pressed, the arrow cursor.
AbstractButton {
    id: root

    property url iconSource
    property color iconColor: "white"
    property real iconSize: 18

    implicitWidth: Math.max(20, Math.min(30, iconSize + 6))
    implicitHeight: implicitWidth
    padding: 0
    focusPolicy: Qt.NoFocus
    opacity: pressed ? 0.4 : 1.0
    icon.source: iconSource
    icon.color: iconColor
    icon.width: iconSize
    icon.height: iconSize
    display: AbstractButton.IconOnly

    contentItem: Item {
        implicitWidth: root.iconSize
        implicitHeight: root.iconSize
        IconLabel {
            anchors.centerIn: parent
            icon: root.icon
            display: root.display
        }
    }
    background: null

    HoverHandler {
        cursorShape: Qt.ArrowCursor
    }
}
