import QtQuick
import Tonvale.Shell

// The music bar's host: keeps the accent colour the playing song's cover gives (the seed
// colour until a cover has one) and fades to a new one over 500 ms. `inShell`: docked at the
// bottom of the shell's page area (true) or the last row of the now-playing views (false).
Item {
    id: host
    objectName: "coverAccentBackground"

    property bool inShell: true
    // Starts at the seed colour; bound to the cover's accent once the first frame is out.
    property color colour: "#013c6b"
    readonly property alias bar: musicBar

    implicitHeight: 64

    Behavior on colour {
        ColorAnimation { duration: 500 }
    }
    Component.onCompleted: colour = Qt.binding(() => MusicBarModel.accent)

    MusicBar {
        id: musicBar
        anchors.fill: parent
        inShell: host.inShell
        accent: host.colour
    }
}
