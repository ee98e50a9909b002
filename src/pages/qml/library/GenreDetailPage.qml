import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// One genre: a row of its artists, a row of its first albums (the header opens all of them),
// then its songs with multi-select; the selection bar takes the music bar's place.
PageFrame {
    id: page
    objectName: "genreDetailPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias list: songs
    readonly property var songList: controller.songList

    title: controller.title
    backgroundColor: Theme.surface

    GenreDetailController {
        id: controller
        genre: page.arguments.extra === undefined ? null : page.arguments.extra
        Component.onCompleted: loadSections()
    }

    Connections {
        target: page.songList
        function onSelectionChanged() {
            MusicBarModel.selectionBar = page.songList.selectionMode ? selectionBarComponent : undefined;
        }
    }
    Component.onDestruction: {
        if (MusicBarModel.selectionBar === selectionBarComponent)
            MusicBarModel.selectionBar = undefined;
    }

    Component {
        id: selectionBarComponent
        SelectionActionBar {
            objectName: "genreSelectionBar"
            onClose: page.songList.toggleMultiSelect()
            IconAction {
                objectName: "downloadSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/download.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.downloadSelected(page.songList)
            }
            IconAction {
                objectName: "deleteSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/remove_circle.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.deleteSelected(page.songList)
            }
            IconAction {
                objectName: "addSelectedToPlaylist"
                iconSource: "qrc:/Tonvale/Shell/assets/icons/add.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.addSelectedToPlaylist(page.songList)
            }
            IconAction {
                objectName: "unfavouriteSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.unfavouriteSelected(page.songList)
            }
        }
    }

    component SectionTitle: Label {
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.bold: true
        font.pixelSize: 16
    }

    ListView {
        id: songs
        objectName: "genreSongRows"
        anchors.fill: parent
        clip: true
        model: page.songList
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onAtYEndChanged: {
            if (atYEnd && page.songList.count > 0)
                page.songList.loadMore();
        }

        header: Column {
            width: songs.width
            // The artists.
            Column {
                objectName: "genreArtistSection"
                visible: controller.artists.length > 0
                width: parent.width
                SectionTitle {
                    x: 16
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Artists")
                }
                ListView {
                    objectName: "genreArtistRow"
                    width: parent.width
                    height: 120
                    orientation: ListView.Horizontal
                    leftMargin: 16
                    spacing: 16
                    clip: true
                    model: controller.artists
                    delegate: CoverCard {
                        required property int index
                        required property var modelData
                        objectName: "genreArtistTile"
                        size: 70
                        radius: 35
                        coverType: 1 // an artist's picture
                        itemId: modelData.itemId
                        serverId: modelData.serverId
                        artist: modelData.name
                        title: modelData.name
                        onTapped: controller.openArtist(index)
                    }
                }
            }
            // The first albums; the header opens all of them.
            Column {
                objectName: "genreAlbumSection"
                visible: controller.albums.length > 0
                width: parent.width
                ItemDelegate {
                    objectName: "genreAlbumsHeader"
                    x: 4
                    height: 36
                    contentItem: Row {
                        spacing: 4
                        SectionTitle {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Albums")
                        }
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            source: "qrc:/Tonvale/Views/assets/icons/arrow_right.svg"
                            color: Theme.onSurfaceVariant
                        }
                    }
                    onClicked: controller.openAlbums()
                }
                ListView {
                    objectName: "genreAlbumRow"
                    width: parent.width
                    height: 150
                    orientation: ListView.Horizontal
                    leftMargin: 16
                    spacing: 16
                    clip: true
                    model: controller.albums
                    delegate: CoverCard {
                        required property int index
                        required property var modelData
                        objectName: "genreAlbumTile"
                        size: 90
                        radius: 5
                        itemId: modelData.itemId
                        coverArtId: modelData.coverArtId
                        serverId: modelData.serverId
                        title: modelData.title
                        subtitle: modelData.subtitle + " · " + modelData.songCount
                        onTapped: controller.openAlbum(index)
                    }
                }
            }
            // The songs' header: Multi Select / Finished, and Select All while selecting.
            Item {
                objectName: "genreSongHeader"
                visible: page.songList.count > 0
                width: parent.width
                height: visible ? 44 : 0
                SectionTitle {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Songs")
                }
                Button {
                    objectName: "multiSelectButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    palette.windowText: Theme.primary
                    palette.buttonText: Theme.primary
                    text: page.songList.selectionMode ? qsTr("Finished") : qsTr("Multi Select")
                    onClicked: page.songList.toggleMultiSelect()
                }
            }
            ItemDelegate {
                objectName: "selectAllRow"
                visible: page.songList.selectionMode
                width: parent.width
                height: visible ? 40 : 0
                leftPadding: 16
                contentItem: Row {
                    spacing: 8
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        source: page.songList.allSelected
                            ? "qrc:/Tonvale/Views/assets/icons/checkbox_checked.svg"
                            : "qrc:/Tonvale/Views/assets/icons/checkbox.svg"
                        color: Theme.primary
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Select All")
                        color: Theme.onSurface
                    }
                }
                onClicked: page.songList.selectAll()
            }
        }

        delegate: SongListTile {
            objectName: "songRow"
            x: 16
            width: songs.width - 32
            list: page.songList
            onTapped: row => {
                songs.forceActiveFocus();
                if (page.songList.selectionMode)
                    page.songList.toggleRow(row);
                else
                    page.songList.play(row);
            }
        }

        footer: LoadMoreFooter {
            width: songs.width
            status: page.songList.status
            bottomInset: page.songList.selectionMode ? 0 : page.musicBarInset
            onRetry: page.songList.loadMore()
        }
    }
}
