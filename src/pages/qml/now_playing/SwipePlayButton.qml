import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The round play and pause button of the control row. It is also a vertical pager of three
// pages: swiping up to the lower page raises the volume one step, swiping down to the upper
// page lowers it; 300 ms later the button slides back to its play page.
Rectangle {
    id: root
    objectName: "swipePlayButton"

    property PlayerControlRowController controls: null
    readonly property alias page: pager.currentIndex
    readonly property color lineColor: Theme.dark ? "white" : "black"

    implicitWidth: 56
    implicitHeight: 56
    radius: width / 2
    color: "transparent"
    border.width: 2
    border.color: lineColor
    clip: true

    TransportController {
        id: transport
    }

    // The pager settled on `index` (a swipe ended there).
    function settled(index) {
        if (index === 1)
            return
        if (root.controls)
            root.controls.changeVolume(index === 2)
        back.restart()
    }

    Timer {
        id: back
        interval: 300
        onTriggered: pager.currentIndex = 1
    }

    ListView {
        id: pager
        objectName: "swipePlayPager"
        anchors.fill: parent
        orientation: ListView.Vertical
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 300
        highlightMoveVelocity: -1
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: 1
        model: 3
        onMovementEnded: root.settled(currentIndex)
        delegate: Item {
            required property int index
            width: pager.width
            height: pager.height
            IconImage {
                anchors.centerIn: parent
                color: Theme.onSurface
                readonly property int side: index === 1 ? 40 : 30
                width: side
                height: side
                sourceSize: Qt.size(side * 2, side * 2)
                source: index === 0 ? "qrc:/Tonvale/Views/assets/icons/speaker_quiet.svg"
                    : index === 2 ? "qrc:/Tonvale/Views/assets/icons/speaker_loud.svg"
                    : transport.playing ? "qrc:/Tonvale/Views/assets/icons/pause.svg"
                    : "qrc:/Tonvale/Views/assets/icons/play.svg"
            }
            TapHandler {
                enabled: index === 1
                onTapped: transport.toggle()
            }
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: transport.playing ? qsTr("Pause") : qsTr("Play")
}
