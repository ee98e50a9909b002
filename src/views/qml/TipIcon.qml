import QtQuick
import Tonvale.Shell

// The tip icon of a dialog type: success, error, warning, info (any other value: info).
Rectangle {
    id: icon
    property int kind: 3
    readonly property int shown: kind >= 0 && kind <= 2 ? kind : 3
    width: 40
    height: 40
    radius: 20
    color: [Theme.success, Theme.danger, Theme.warning, Theme.info][shown]
    Text {
        anchors.centerIn: parent
        text: ["\u2713", "\u2715", "!", "i"][icon.shown]
        color: "white"
        font.pixelSize: 22
        font.bold: true
    }
}
