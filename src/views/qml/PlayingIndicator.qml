import QtQuick
import QtQuick.Controls.impl

// The mark of the row that plays: three bars that move, or a still icon of size 26 when the
// theme saves power.
Item {
    id: root

    property color color: "white"
    property bool animated: true
    // The bars move only where they can be seen: not in a row out of sight, nor while the
    // window is hidden (in the tray) or minimised, where each step would still cost a frame.
    readonly property bool moving: animated && visible && Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized

    implicitWidth: 26
    implicitHeight: 26

    IconImage {
        anchors.fill: parent
        visible: !root.animated
        sourceSize: Qt.size(26, 26)
        source: "qrc:/Tonvale/Views/assets/icons/equalizer.svg"
        color: root.color
    }
    Row {
        visible: root.animated
        anchors.centerIn: parent
        spacing: 3
        Repeater {
            model: 3
            Rectangle {
                id: bar
                required property int index
                anchors.bottom: parent.bottom
                width: 4
                height: 6
                radius: 1
                color: root.color
                SequentialAnimation on height {
                    objectName: "playingBarMotion"
                    running: root.moving
                    loops: Animation.Infinite
                    PauseAnimation { duration: bar.index * 120 }
                    NumberAnimation { to: 18; duration: 300 }
                    NumberAnimation { to: 6; duration: 300 }
                }
            }
        }
    }
}
