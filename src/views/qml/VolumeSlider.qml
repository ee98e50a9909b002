import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The speaker (tap: mute or unmute) and a 56-point bar of 100 steps.
Row {
    id: root

    property real value: 1.0
    property bool muted: false
    property color color: Theme.onSurface

    signal changed(real value)
    signal changeEnded(real value)
    signal muteToggled(bool muted)

    spacing: 4

    IconAction {
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "../assets/icons/speaker_" + ControlMath.volumeIcon(root.value, root.muted) + ".svg"
        iconColor: root.color
        onClicked: root.muteToggled(!root.muted)
    }
    Slider {
        id: bar
        anchors.verticalCenter: parent.verticalCenter
        width: 56
        height: 20
        from: 0
        to: 100
        stepSize: 1
        value: ControlMath.volumeStep(root.value, root.muted)
        onMoved: root.changed(value / 100)
        onPressedChanged: if (!pressed) root.changeEnded(value / 100)
        background: Rectangle {
            x: bar.leftPadding
            y: bar.topPadding + bar.availableHeight / 2 - height / 2
            width: bar.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.3)
            Rectangle {
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: root.color
            }
        }
        handle: Rectangle {
            x: bar.leftPadding + bar.visualPosition * (bar.availableWidth - width)
            y: bar.topPadding + bar.availableHeight / 2 - height / 2
            width: 8
            height: 8
            radius: 4
            color: root.color
        }
    }
}
