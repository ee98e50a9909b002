import QtQuick
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// Play mode, back, play and pause, forward and the queue, spread evenly. A row of 252 points
// or less keeps only back, play and forward. For long audio the outer buttons rewind and skip
// ahead on a tap and change songs on a long press; for a song the other way round.
Item {
    id: root
    objectName: "playerControlRow"

    readonly property alias controller: controls
    readonly property bool wide: CompactPlayerLayout.wideControlRow(width)
    readonly property color iconColor: Theme.onSurface
    readonly property color dimmed: Qt.rgba(iconColor.r, iconColor.g, iconColor.b, 0.38)

    implicitHeight: 56 + 60

    PlayerControlRowController {
        id: controls
    }
    // The rewind icon follows its setting.
    Connections {
        target: MusicBarModel
        function onSettingsChanged() { controls.refresh() }
    }

    Row {
        id: buttons
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: root.width - 32
        readonly property var shown: root.wide ? [mode, back, play, forward, queue]
            : [back, play, forward]
        readonly property real used: {
            let sum = 0
            for (const b of shown)
                sum += b.width
            return sum
        }
        spacing: Math.max(0, (width - used) / (shown.length + 1))
        leftPadding: spacing

        BarButton {
            id: mode
            objectName: "controlPlayModeButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.wide
            iconSize: 24
            iconColor: root.iconColor
            iconSource: controls.playMode === 2 ? "qrc:/Tonvale/Shell/assets/icons/repeat_one.svg"
                : controls.playMode === 1 ? "qrc:/Tonvale/Shell/assets/icons/shuffle.svg"
                : "qrc:/Tonvale/Shell/assets/icons/repeat.svg"
            Accessible.name: qsTr("Play Mode")
            onClicked: controls.switchPlayMode()
        }
        BarButton {
            id: back
            objectName: "controlBackButton"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 30
            iconColor: controls.isLongAudio || controls.hasPrevious ? root.iconColor : root.dimmed
            iconSource: !controls.isLongAudio ? "qrc:/Tonvale/Views/assets/icons/previous.svg"
                : controls.rewindSeconds === 10 ? "qrc:/Tonvale/Shell/assets/icons/replay_10.svg"
                : "qrc:/Tonvale/Shell/assets/icons/replay.svg"
            Accessible.name: controls.isLongAudio ? qsTr("Rewind") : qsTr("Previous")
            onClicked: controls.backTapped()
            onHeld: controls.backHeld()
        }
        SwipePlayButton {
            id: play
            anchors.verticalCenter: parent.verticalCenter
            controls: controls
        }
        BarButton {
            id: forward
            objectName: "controlForwardButton"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 30
            iconColor: controls.isLongAudio || controls.hasNext ? root.iconColor : root.dimmed
            iconSource: controls.isLongAudio ? "qrc:/Tonvale/Shell/assets/icons/forward_30.svg"
                : "qrc:/Tonvale/Views/assets/icons/next.svg"
            Accessible.name: controls.isLongAudio ? qsTr("Forward 30 seconds") : qsTr("Next")
            onClicked: controls.forwardTapped()
            onHeld: controls.forwardHeld()
        }
        BarButton {
            id: queue
            objectName: "controlQueueButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.wide
            iconSize: 24
            iconColor: root.iconColor
            iconSource: "qrc:/Tonvale/Shell/assets/icons/queue.svg"
            Accessible.name: qsTr("Play Queue")
            onClicked: DialogHost.open("qrc:/Tonvale/Shell/qml/QueueSheet.qml", {})
        }
    }
}
