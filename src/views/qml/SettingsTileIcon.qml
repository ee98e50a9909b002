import QtQuick
import QtQuick.Controls.impl
import Tonvale.Views

// The icon of a settings row: white (or the icon colour) on a small rounded square with a
// gradient from a lighter shade down to the base colour.
Item {
    id: root

    property url iconSource
    property color backgroundColor: "#9E9E9E"
    property color iconColor: "transparent"
    readonly property bool iconColorGiven: iconColor.a > 0
    readonly property color baseColor: iconColorGiven ? "#BDBDBD" : backgroundColor

    implicitWidth: 24
    implicitHeight: 24

    Rectangle { // the light shadow, 1 down
        x: 0
        y: 1
        width: parent.width
        height: parent.height
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        gradient: Gradient {
            GradientStop { position: 0; color: ControlMath.lighterShade(root.baseColor) }
            GradientStop { position: 1; color: root.baseColor }
        }
        IconImage {
            anchors.fill: parent
            anchors.margins: 2
            source: root.iconSource
            sourceSize: Qt.size(width, height)
            color: root.iconColorGiven ? root.iconColor : "white"
        }
    }
}
