import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The artist's albums, newest year first; a tile opens the album's songs.
Item {
    id: tab
    objectName: "artistAlbumsTab"
    property alias artistId: controller.artistId
    property real bottomInset: 0
    readonly property alias controller: controller

    ArtistAlbumsTabController {
        id: controller
    }

    GridView {
        id: grid
        objectName: "artistAlbumGrid"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: controller.albums.length > 0
        clip: true
        readonly property int columns: Math.max(1, Math.floor((tab.width - 32) / 108))
        readonly property real tile: (tab.width - 32 - (columns - 1) * 16) / columns
        cellWidth: tile + 16 > 0 ? (tab.width - 32 + 16) / columns : 1
        cellHeight: tile + 44 + 8
        model: controller.albums
        delegate: CoverCard {
            required property int index
            required property var modelData
            objectName: "artistAlbumTile"
            size: grid.tile
            radius: 5
            itemId: modelData.itemId
            coverArtId: modelData.coverArtId
            serverId: modelData.serverId
            title: modelData.title
            subtitle: modelData.subtitle + " · " + modelData.songCount
            onTapped: controller.openAlbum(index)
        }
        footer: Item {
            width: grid.width
            height: tab.bottomInset + 16
        }
    }
    BusyIndicator {
        objectName: "artistAlbumsLoading"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -tab.bottomInset / 2
        visible: controller.albums.length === 0 && controller.loading
        running: visible
    }
    Label {
        objectName: "artistAlbumsNoData"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -tab.bottomInset / 2
        visible: controller.albums.length === 0 && !controller.loading
        text: qsTr("No Data")
        color: Theme.onSurfaceVariant
        font.pixelSize: 16
    }
}
