import QtQuick
import Tonvale.Shell

// The small "LRC" mark of the lyric view: the theme colour in a thin frame, tinted while the
// pointer is over it; a tap runs `tapped`.
Rectangle {
    id: chip
    objectName: "lrcChip"

    property bool hovered: hover.hovered
    signal tapped()

    implicitWidth: label.implicitWidth + 4 + 2
    implicitHeight: label.implicitHeight + 4 + 2
    color: hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1) : "transparent"
    border.width: 1
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.7)
    radius: 2

    Text {
        id: label
        anchors.centerIn: parent
        text: "LRC"
        color: Theme.primary
        font.pixelSize: 11
        font.bold: true
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: chip.tapped()
    }
}
