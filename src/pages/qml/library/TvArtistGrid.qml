import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The artists (or album artists) in the TV layout's libraries tab: round cover cards 120 wide
// with the name; until a picture is there, the first letter of the name (or "#") on a disc of
// the accent colour. The arrow keys move between the cards, Enter opens the artist's page.
FocusScope {
    id: view
    objectName: "tvArtistGrid"
    property bool albumArtist: false
    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property int columns: Math.max(1, Math.floor((grid.width - 32) / 120))
    readonly property real tileWidth: Math.max(1, (grid.width - 32 - (columns - 1) * 16) / columns)

    ArtistsPageController {
        id: controller
        albumArtist: view.albumArtist
        Component.onCompleted: reload()
    }

    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === view)
            grid.forceActiveFocus()
    }

    GridView {
        id: grid
        // The focus lands on a row: the first while none is current.
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        objectName: "tvArtistGridView"
        anchors.fill: parent
        leftMargin: 16
        rightMargin: 16
        focus: true
        clip: true
        model: controller
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: view.tileWidth + 16
        cellHeight: view.tileWidth + 36
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    || event.key === Qt.Key_Select)
                event.accepted = true
        }
        Keys.onReleased: event => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                 || event.key === Qt.Key_Select) && !event.isAutoRepeat) {
                event.accepted = true
                if (currentIndex >= 0)
                    controller.openArtist(currentIndex)
            }
        }

        delegate: Item {
            id: cell
            required property int index
            required property string name
            required property string placeholder
            required property string itemId
            required property string serverId
            objectName: "tvArtistTile"
            width: grid.cellWidth
            height: grid.cellHeight
            TvCoverTile {
                id: tile
                width: view.tileWidth
                height: grid.cellHeight
                size: view.tileWidth
                circular: true
                focused: cell.GridView.isCurrentItem && grid.activeFocus
                coverType: 1 // an artist
                title: cell.name
                itemId: cell.itemId
                coverArtId: cell.itemId
                serverId: cell.serverId
                artist: cell.name
                placeholder: Component {
                    // The size of the cover, which shrinks while the card is not focused.
                    Rectangle {
                        width: tile.size - 2 * tile.inset
                        height: width
                        radius: width / 2
                        color: Theme.primary
                        Text {
                            anchors.centerIn: parent
                            text: cell.placeholder.length > 0 ? cell.placeholder : "#"
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: Math.max(12, view.tileWidth * 0.3)
                            color: Theme.onPrimary
                        }
                    }
                }
                onPressed: {
                    grid.currentIndex = cell.index
                    grid.forceActiveFocus()
                    controller.openArtist(cell.index)
                }
            }
        }

        footer: LoadMoreFooter {
            width: grid.width - 32
            status: controller.status
            onRetry: controller.reload()
        }
    }
}
