import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The play queue as a sheet: the entries in play order, the current one marked.
DialogSheet {
    id: sheet
    objectName: "queueSheet"
    showDragHandle: true

    header: Label {
        x: 16
        width: parent.width - 32
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Play queue") + " (" + MusicBarModel.queueTitles.length + ")"
        color: Theme.onSurface
        font.bold: true
        elide: Text.ElideRight
    }
    ListView {
        anchors.fill: parent
        clip: true
        model: MusicBarModel.queueTitles
        delegate: ItemDelegate {
            required property int index
            required property var modelData
            width: ListView.view.width
            height: 48
            highlighted: index === MusicBarModel.queueIndex
            contentItem: Column {
                Label {
                    width: parent.width
                    text: modelData.title
                    color: highlighted ? Theme.primary : Theme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    width: parent.width
                    text: modelData.second
                    color: Theme.onSurfaceVariant
                    font.pixelSize: Theme.fontSizeSmall
                    elide: Text.ElideRight
                }
            }
        }
    }
}
