import QtQuick
import Tonvale.Shell
import Tonvale.Views

// Previous, play or pause, next, spaced evenly. In the long-audio form the outer buttons skip
// back by the rewind setting and ahead 30 seconds on a tap, and change songs on a long press.
Item {
    id: row

    property bool longAudio: MusicBarModel.isLongAudio
    property color iconColor: "white"

    implicitWidth: 170
    implicitHeight: 48

    TransportController {
        id: transport
    }

    Row {
        anchors.centerIn: parent
        spacing: (row.width - left.width - middle.width - right.width) / 4
        BarButton {
            id: left
            objectName: "leftButton"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 24
            iconColor: row.iconColor
            iconSource: !row.longAudio ? "qrc:/Tonvale/Views/assets/icons/previous.svg"
                : MusicBarModel.rewindSeconds === 10 ? "../assets/icons/replay_10.svg"
                : "../assets/icons/replay.svg"
            Accessible.name: row.longAudio ? qsTr("Rewind") : qsTr("Previous")
            onClicked: MusicBarModel.leftTapped()
            onHeld: MusicBarModel.leftHeld()
        }
        BarButton {
            id: middle
            objectName: "playButton"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 42
            implicitWidth: 44
            iconColor: row.iconColor
            // The bar's model follows the player from its start on; the bar exists before it.
            iconSource: MusicBarModel.playing ? "qrc:/Tonvale/Views/assets/icons/pause.svg" : "qrc:/Tonvale/Views/assets/icons/play.svg"
            Accessible.name: MusicBarModel.playing ? qsTr("Pause") : qsTr("Play")
            onClicked: transport.toggle()
        }
        BarButton {
            id: right
            objectName: "rightButton"
            anchors.verticalCenter: parent.verticalCenter
            iconSize: 24
            iconColor: row.iconColor
            iconSource: row.longAudio ? "../assets/icons/forward_30.svg" : "qrc:/Tonvale/Views/assets/icons/next.svg"
            Accessible.name: row.longAudio ? qsTr("Forward 30 seconds") : qsTr("Next")
            onClicked: MusicBarModel.rightTapped()
            onHeld: MusicBarModel.rightHeld()
        }
    }
}
