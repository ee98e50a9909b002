import QtQuick

// Previous, play or pause, next. The page tells whether the player plays; the buttons ask for
// the actions.
Row {
    id: root

    property bool playing: false
    property color iconColor: "white"

    signal previousRequested
    signal toggleRequested
    signal nextRequested

    spacing: 4

    IconAction {
        iconSource: "../assets/icons/previous.svg"
        iconColor: root.iconColor
        onClicked: root.previousRequested()
    }
    IconAction {
        iconSource: root.playing ? "../assets/icons/pause.svg" : "../assets/icons/play.svg"
        iconColor: root.iconColor
        onClicked: root.toggleRequested()
    }
    IconAction {
        iconSource: "../assets/icons/next.svg"
        iconColor: root.iconColor
        onClicked: root.nextRequested()
    }
}
