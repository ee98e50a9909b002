import QtQuick
import QtQuick.Controls.impl

// Shown in place of a list without entries.
Column {
    spacing: 8

    IconImage {
        anchors.horizontalCenter: parent.horizontalCenter
        source: "../assets/icons/alien_outline.svg"
        sourceSize: Qt.size(64, 64)
        width: 64
        height: 64
        color: "#9E9E9E"
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("It seems like aliens have been here...")
        font.pixelSize: 16
        color: "#9E9E9E"
    }
}
