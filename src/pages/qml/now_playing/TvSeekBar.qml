import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The seek bar of the TV now-playing page, worked with the arrow keys: Left and Right move a
// pending offset by a second (the bar shows where it would go), Enter seeks there and plays.
// Moving the focus away drops the offset. The bar turns white while it has the focus.
FocusScope {
    id: bar
    objectName: "tvSeekBar"
    // Seconds the pending seek lies from the position; dropped with the focus or a new song.
    property int seekOffset: 0
    readonly property bool focused: activeFocus
    readonly property real totalSeconds: Math.floor(MusicBarModel.duration / 1000)
    readonly property real shownSeconds: Math.max(0, Math.min(totalSeconds,
        Math.floor(MusicBarModel.position / 1000) + seekOffset))
    signal focusReported(bool focused)

    implicitHeight: 6 + 24 + 6
    activeFocusOnTab: true

    TransportController {
        id: transport
    }
    Connections {
        target: MusicBarModel
        // A song that ended (or another one) starts without an offset.
        function onSongChanged() { bar.seekOffset = 0 }
    }

    function twoDigits(n) {
        return n < 10 ? "0" + n : "" + n
    }
    function timeText(seconds) {
        const s = Math.max(0, Math.floor(seconds))
        return twoDigits(Math.floor(s / 60)) + ":" + twoDigits(s % 60)
    }
    // Seeks to the position plus the offset (within the song) and plays from there.
    function seekToOffset() {
        if (MusicBarModel.hasSong) {
            const target = Math.max(0, Math.min(MusicBarModel.duration,
                MusicBarModel.position + bar.seekOffset * 1000))
            MusicBarModel.seek(target)
            if (!transport.playing)
                transport.toggle()
        }
        bar.seekOffset = 0
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            bar.seekOffset = 0
        bar.focusReported(activeFocus)
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left) {
            bar.seekOffset -= 1
            event.accepted = true
        } else if (event.key === Qt.Key_Right) {
            bar.seekOffset += 1
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                   || event.key === Qt.Key_Select) {
            if (!event.isAutoRepeat)
                bar.seekToOffset()
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right || event.key === Qt.Key_Return
            || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)
            event.accepted = true
    }

    property color baseColor: focused ? "white" : Qt.rgba(1, 1, 1, 0.24)
    Behavior on baseColor {
        ColorAnimation { duration: 200 }
    }
    readonly property color progressColor: focused ? Theme.primary : "#bdbdbd" // grey 400

    Label {
        id: positionLabel
        objectName: "tvSeekPosition"
        x: 32
        anchors.verticalCenter: track.verticalCenter
        text: bar.timeText(bar.shownSeconds)
        color: Qt.rgba(1, 1, 1, 0.54)
        font.pixelSize: 14
    }
    Label {
        id: totalLabel
        anchors.right: parent.right
        anchors.rightMargin: 32
        anchors.verticalCenter: track.verticalCenter
        text: bar.timeText(bar.totalSeconds)
        color: Qt.rgba(1, 1, 1, 0.54)
        font.pixelSize: 14
    }
    Item {
        id: track
        anchors.left: positionLabel.right
        anchors.leftMargin: 12
        anchors.right: totalLabel.left
        anchors.rightMargin: 12
        y: 6
        height: 24
        readonly property real fraction: bar.totalSeconds > 0
            ? bar.shownSeconds / bar.totalSeconds : 0
        readonly property real bufferedFraction: MusicBarModel.duration > 0
            ? Math.min(1, MusicBarModel.buffered / MusicBarModel.duration) : 0
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 5
            radius: 2.5
            color: bar.baseColor
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * track.bufferedFraction
            height: 5
            radius: 2.5
            color: Qt.rgba(1, 1, 1, 0.38)
        }
        Rectangle {
            objectName: "tvSeekProgress"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * track.fraction
            height: 5
            radius: 2.5
            color: bar.progressColor
        }
        Rectangle {
            x: parent.width * track.fraction - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: bar.progressColor
        }
        MouseArea {
            anchors.fill: parent
            function seekAt(x) {
                if (MusicBarModel.hasSong && width > 0)
                    MusicBarModel.seek(Math.max(0, Math.min(1, x / width)) * MusicBarModel.duration)
            }
            onClicked: mouse => seekAt(mouse.x)
            onPositionChanged: mouse => {
                if (pressed)
                    seekAt(mouse.x)
            }
        }
    }
}
