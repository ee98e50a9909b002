import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// One section of a settings list: an optional title over a rounded group of rows.
Column {
    id: section
    property string title
    default property alias rows: group.data
    width: parent ? parent.width : 0
    spacing: 6

    Label {
        visible: section.title.length > 0
        leftPadding: 12
        text: section.title
        color: TvMode.active ? Qt.rgba(1, 1, 1, 0.54) : Theme.onSurfaceVariant
        font.pixelSize: Theme.fontSizeSmall
        font.bold: true
    }
    Rectangle {
        width: section.width
        height: group.height
        radius: 10
        color: Theme.dark || TvMode.active ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.03)
        Column {
            id: group
            width: parent.width
        }
    }
}
