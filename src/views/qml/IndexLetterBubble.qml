import QtQuick
import QtQuick.Controls.impl

// The letter shown beside the index bar while it is dragged: an 80 × 80 box with a pointer
// towards the bar.
Item {
    id: root

    property string letter: ""
    property real size: 80
    property real iconSize: 30
    readonly property color shade: Qt.rgba(0, 0, 0, 0.54)

    width: size + 17.5
    height: size

    Rectangle {
        width: root.size
        height: root.size
        radius: 5
        color: root.shade
        Text {
            anchors.centerIn: parent
            text: root.letter
            font.pixelSize: 32
            color: "white"
        }
    }
    IconImage {
        x: root.size + 17.5 - root.iconSize
        y: 25
        width: root.iconSize
        height: root.iconSize
        sourceSize: Qt.size(root.iconSize, root.iconSize)
        source: "qrc:/Tonvale/Views/assets/icons/arrow_right.svg"
        color: root.shade
        mirror: Qt.application.layoutDirection === Qt.RightToLeft
    }
}
