import QtQuick
import QtQuick.Controls

// A one-line text that opens another page: cut with an ellipsis, underlined while the pointer
// is over it, with the click cursor. The page adds its own tap handler.
Label {
    id: root

    readonly property bool hovered: hover.hovered

    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: Text.NoWrap
    font.underline: hovered

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
