import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The search page: "Search: " and the route's keyword in the toolbar; the search history while
// there is nothing to search; then the found artists, albums and playlists in sideways rows and
// the found songs, which play, select and open their menus like any song list.
PageFrame {
    id: page
    objectName: "searchPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias list: songs
    readonly property var songList: controller.songList

    title: controller.titlePrefix + controller.keyword
    backgroundColor: Theme.surface

    SearchPageController {
        id: controller
        keyword: page.arguments.keyword === undefined ? "" : page.arguments.keyword
        Component.onCompleted: Qt.callLater(start)
    }

    // Multi-select puts its bar (download, delete, add to a playlist, unfavourite) into the
    // music bar's place.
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
            objectName: "searchSelectionBar"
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
        width: parent ? parent.width : 0
        topPadding: 12
        bottomPadding: 8
        font.pixelSize: 16
        font.bold: true
        color: Theme.onSurface
    }

    component TileRow: ListView {
        id: row
        property real tileWidth: 90
        // The kind's next page is asked for at the row's end.
        property string kind
        property bool more: false
        function askMore() {
            if (more && atXEnd && count > 0)
                controller.loadMore(kind);
        }
        onAtXEndChanged: askMore()
        onMoreChanged: askMore()
        onCountChanged: askMore()
        width: parent ? parent.width : 0
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar {}
    }

    ListView {
        id: songs
        objectName: "searchSongRows"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        clip: true
        model: page.songList
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            width: songs.width
            spacing: 0

            Column {
                objectName: "searchHistory"
                width: parent.width
                visible: controller.historyShown
                RowLayout {
                    width: parent.width
                    SectionTitle {
                        Layout.fillWidth: true
                        text: qsTr("Search History")
                    }
                    Button {
                        objectName: "clearHistoryButton"
                        flat: true
                        palette.windowText: Theme.primary
                        palette.buttonText: Theme.primary
                        text: qsTr("Clear")
                        onClicked: controller.clearHistory()
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: controller.history
                        delegate: ItemDelegate {
                            id: chip
                            required property string modelData
                            objectName: "historyChip"
                            width: Math.min(implicitWidth, songs.width)
                            contentItem: Label {
                                text: chip.modelData
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.onSurface
                            }
                            background: Rectangle {
                                radius: 14
                                color: Theme.surfaceVariant
                            }
                            onClicked: controller.searchHistoryEntry(chip.modelData)
                            onPressAndHold: controller.removeHistoryEntry(chip.modelData)
                        }
                    }
                }
            }

            Item {
                objectName: "searchBusy"
                width: parent.width
                height: 200
                visible: controller.loading
                BusyIndicator {
                    anchors.centerIn: parent
                    running: controller.loading
                }
            }
            Item {
                objectName: "searchNoData"
                width: parent.width
                height: 200
                visible: controller.noData
                Label {
                    anchors.centerIn: parent
                    text: qsTr("No Data")
                    color: Theme.onSurfaceVariant
                }
            }

            SectionTitle {
                visible: controller.artists.length > 0
                text: qsTr("Artists")
            }
            TileRow {
                objectName: "searchArtists"
                kind: "artists"
                more: controller.moreArtists
                visible: controller.artists.length > 0
                height: visible ? 120 : 0
                model: controller.artists
                delegate: CoverCard {
                    required property var modelData
                    required property int index
                    objectName: "artistTile"
                    size: 70
                    radius: 35
                    centered: true
                    title: modelData.name
                    itemId: modelData.itemId
                    serverId: modelData.serverId
                    coverArtId: modelData.coverArtId
                    onTapped: controller.openArtist(index)
                }
            }

            SectionTitle {
                visible: controller.albums.length > 0
                text: qsTr("Albums")
            }
            TileRow {
                objectName: "searchAlbums"
                kind: "albums"
                more: controller.moreAlbums
                visible: controller.albums.length > 0
                height: visible ? 140 : 0
                model: controller.albums
                delegate: CoverCard {
                    required property var modelData
                    required property int index
                    objectName: "albumTile"
                    size: 90
                    title: modelData.title
                    subtitle: modelData.subtitle
                    itemId: modelData.itemId
                    serverId: modelData.serverId
                    coverArtId: modelData.coverArtId
                    onTapped: controller.openAlbum(index)
                }
            }

            SectionTitle {
                visible: controller.playlists.length > 0
                text: qsTr("Playlists")
            }
            TileRow {
                objectName: "searchPlaylists"
                kind: "playlists"
                more: controller.morePlaylists
                visible: controller.playlists.length > 0
                height: visible ? 140 : 0
                model: controller.playlists
                delegate: CoverCard {
                    required property var modelData
                    required property int index
                    objectName: "playlistTile"
                    size: 90
                    title: modelData.name
                    itemId: modelData.itemId
                    serverId: modelData.serverId
                    coverArtId: modelData.coverArtId
                    onTapped: controller.openPlaylist(index)
                }
            }

            RowLayout {
                objectName: "searchSongsHeader"
                width: parent.width
                visible: controller.hasResult && page.songList.count > 0
                SectionTitle {
                    Layout.fillWidth: true
                    text: qsTr("Songs")
                }
                Button {
                    objectName: "multiSelectButton"
                    flat: true
                    palette.windowText: Theme.primary
                    palette.buttonText: Theme.primary
                    text: page.songList.selectionMode ? qsTr("Finished") : qsTr("Multi Select")
                    onClicked: page.songList.toggleMultiSelect()
                }
            }
            CheckBox {
                objectName: "selectAllBox"
                visible: page.songList.selectionMode
                text: qsTr("Select All")
                palette.windowText: Theme.onSurface
                checked: page.songList.allSelected
                onClicked: page.songList.selectAll()
            }
        }

        delegate: SongListTile {
            objectName: "songRow"
            width: songs.width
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
            visible: controller.hasResult && page.songList.count > 0
            status: page.songList.status
            bottomInset: page.songList.selectionMode ? 0 : page.musicBarInset
        }
    }
}
