import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The small shared views: cover cards with and without a rank badge, folder rows and rows of a
// reorder page.
Rectangle {
    id: host

    property alias rankOne: rankOne
    property alias rankFour: rankFour

    width: 1000
    height: 600
    color: Theme.surface

    Row {
        x: 24
        y: 24
        spacing: 24
        CoverCard {
            id: rankOne
            title: "七里香 (a title too long for the card)"
            subtitle: "周杰伦"
            rank: 1
        }
        CoverCard {
            id: rankFour
            title: "Fantasy"
            subtitle: "周杰伦 · 2001"
            rank: 4
            centered: true
        }
        CoverCard {
            title: "Radio"
            size: 80
            radius: 40
        }
    }
    Column {
        x: 24
        y: 240
        width: 460
        FolderRow {
            width: parent.width
            folderId: "f1"
            folderName: "/Music/Pop"
        }
        FolderRow {
            width: parent.width
            folderId: "f2"
            folderName: "A folder whose name is long enough to need a second line of text in its row"
        }
    }
    Column {
        x: 520
        y: 240
        width: 440
        Repeater {
            model: 3
            ReorderableRow {
                required property int index
                width: 440
                isFirst: index === 0
                isLast: index === 2
                dragging: index === 1
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    text: "Playlist " + (parent.parent.index + 1)
                    color: Theme.onSurface
                    font.pixelSize: 16
                }
            }
        }
    }
}
