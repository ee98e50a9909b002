import QtQuick
import QtQuick.Controls

// One entry of a TV menu: its title in 20-point text, white on the dark background; white
// with black text while it has the focus; 26 % black behind it while selected.
ItemDelegate {
    id: item
    property bool selected: false
    readonly property bool focused: activeFocus
    focusPolicy: Qt.StrongFocus
    height: 48
    leftPadding: 20
    font.pixelSize: 20

    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    Keys.onPressed: event => {
        if (isConfirmKey(event.key))
            event.accepted = true
    }
    Keys.onReleased: event => {
        if (!isConfirmKey(event.key) || event.isAutoRepeat)
            return
        event.accepted = true
        item.clicked()
    }

    contentItem: Label {
        text: item.text
        font: item.font
        color: item.focused ? "black" : "white"
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        color: item.focused ? "white" : item.selected ? Qt.rgba(0, 0, 0, 0.26) : "transparent"
    }
}
