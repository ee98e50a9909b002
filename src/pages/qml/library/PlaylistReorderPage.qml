import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The page of "playlists/reorder": the playlists in their order; dragging a row by its handle
// moves it, and the drop keeps the new order in this app only.
PageFrame {
    id: page
    objectName: "playlistReorderPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias model: rows

    title: qsTr("Custom Sorting")
    backgroundColor: Theme.surface

    PlaylistReorderModel {
        id: rows
    }
    Component.onCompleted: rows.load()

    toolbarActions: [
        Button {
            objectName: "reorderTipsButton"
            flat: true
            text: qsTr("Tips")
            onClicked: rows.showTips()
        }
    ]

    ListView {
        id: list
        objectName: "playlistReorderList"
        anchors.fill: parent
        anchors.bottomMargin: page.musicBarInset
        clip: true
        model: rows
        moveDisplaced: Transition {
            NumberAnimation { properties: "y"; duration: 120 }
        }
        delegate: ReorderableRow {
            id: row
            required property int index
            required property string name
            objectName: "reorderRow" + index
            isFirst: index === 0
            isLast: index === list.count - 1
            dragging: row.handle.pressed
            // The list must not take the drag over as a flick.
            Component.onCompleted: row.handle.preventStealing = true
            Label {
                anchors.fill: parent
                anchors.leftMargin: 16
                verticalAlignment: Text.AlignVCenter
                text: row.name
                textFormat: Text.PlainText
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Connections {
                target: row.handle
                function onPositionChanged(mouse) {
                    const p = row.handle.mapToItem(list.contentItem, mouse.x, mouse.y)
                    const to = list.indexAt(1, p.y)
                    if (to >= 0 && to !== row.index)
                        rows.move(row.index, to)
                }
                function onReleased() {
                    rows.finish()
                }
            }
        }
        footer: LoadMoreFooter {
            width: ListView.view.width
        }
    }
}
