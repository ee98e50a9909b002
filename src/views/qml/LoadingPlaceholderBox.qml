import QtQuick
import QtQuick.Controls

// The box a cover shows while it loads: a rounded rectangle with a spinner in its middle.
Rectangle {
    id: root

    property color backgroundColor: Qt.rgba(0xEE / 255, 0xEE / 255, 0xEE / 255, 0.6) // grey 200 at 60%

    radius: 0
    color: backgroundColor

    BusyIndicator {
        anchors.centerIn: parent
        width: Math.min(32, Math.min(root.width, root.height) * 0.6)
        height: width
        running: root.visible
    }
}
