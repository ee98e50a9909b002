import QtQuick
import Tonvale.Views

// Previous, play or pause, next, on the current player; the middle icon follows its state.
Row {
    id: root

    property color iconColor: "white"
    readonly property alias playing: transport.playing

    spacing: 4

    TransportController {
        id: transport
    }
    IconAction {
        iconSource: "../assets/icons/previous.svg"
        iconColor: root.iconColor
        onClicked: transport.previous()
    }
    IconAction {
        iconSource: transport.playing ? "../assets/icons/pause.svg" : "../assets/icons/play.svg"
        iconColor: root.iconColor
        onClicked: transport.toggle()
    }
    IconAction {
        iconSource: "../assets/icons/next.svg"
        iconColor: root.iconColor
        onClicked: transport.next()
    }
}
