import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The songs of one artist: the header (play in order or shuffled with the total, multi-select,
// the play mode; select all and finish in multi-select), the paged rows and the footer; a
// spinner while the first page loads and "No Data" for an artist without songs. Multi-select
// puts its bar into the music bar's place.
Item {
    id: tab
    objectName: "artistSongsTab"
    property var artist: ({})
    property real bottomInset: 0
    readonly property alias controller: controller
    readonly property var songList: controller.songList
    readonly property bool empty: songList.count === 0

    ArtistSongsTabController {
        id: controller
        artist: tab.artist
    }

    Connections {
        target: tab.songList
        function onSelectionChanged() {
            MusicBarModel.selectionBar = tab.songList.selectionMode ? selectionBarComponent : undefined;
        }
    }
    Component.onDestruction: {
        if (MusicBarModel.selectionBar === selectionBarComponent)
            MusicBarModel.selectionBar = undefined;
    }

    Component {
        id: selectionBarComponent
        SelectionActionBar {
            objectName: "artistSongsSelectionBar"
            onClose: tab.songList.toggleMultiSelect()
            IconAction {
                objectName: "downloadSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/download.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.downloadSelected(tab.songList)
            }
            IconAction {
                objectName: "deleteSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/remove_circle.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.deleteSelected(tab.songList)
            }
            IconAction {
                objectName: "addSelectedToPlaylist"
                iconSource: "qrc:/Tonvale/Shell/assets/icons/add.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.addSelectedToPlaylist(tab.songList)
            }
            IconAction {
                objectName: "unfavouriteSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.unfavouriteSelected(tab.songList)
            }
        }
    }

    ListView {
        id: rows
        objectName: "artistSongRows"
        anchors.fill: parent
        visible: !tab.empty
        clip: true
        model: tab.songList
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onAtYEndChanged: {
            if (atYEnd && tab.songList.count > 0)
                tab.songList.loadMore();
        }
        // In the TV layout two large buttons stand in for the header (no multi-select there).
        header: TvMode.active ? tvHeader : desktopHeader
        Component {
            id: desktopHeader
            SongListHeader {
                objectName: "artistSongsHeader"
                width: rows.width
                totalCount: tab.songList.totalCount
                totalKnown: tab.songList.totalKnown
                shuffle: controller.shuffle
                selectionMode: tab.songList.selectionMode
                allSelected: tab.songList.allSelected
                onPlay: controller.playAll()
                onSwitchPlayMode: controller.switchPlayMode()
                onToggleSelection: tab.songList.toggleMultiSelect()
                onSelectAll: tab.songList.selectAll()
            }
        }
        Component {
            id: tvHeader
            Row {
                objectName: "artistSongsTvHeader"
                width: rows.width
                height: 56
                leftPadding: 16
                spacing: 12
                TvButton {
                    objectName: "artistSongsPlayAll"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Play All")
                    color: Theme.onSurface
                    onClicked: tab.controller.playWith(false)
                }
                TvButton {
                    objectName: "artistSongsShufflePlay"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Shuffle Play")
                    color: Theme.onSurface
                    onClicked: tab.controller.playWith(true)
                }
            }
        }
        delegate: SongListTile {
            objectName: "artistSongRow"
            width: rows.width
            list: tab.songList
            onTapped: row => {
                rows.forceActiveFocus();
                if (tab.songList.selectionMode)
                    tab.songList.toggleRow(row);
                else
                    tab.songList.play(row);
            }
        }
        footer: LoadMoreFooter {
            width: rows.width
            status: tab.songList.status
            bottomInset: tab.bottomInset
            onRetry: tab.songList.loadMore()
        }
    }

    BusyIndicator {
        objectName: "artistSongsLoading"
        anchors.centerIn: parent
        visible: tab.empty && SongRowActions.footerBusy(tab.songList.status)
        running: visible
    }
    Label {
        objectName: "artistSongsNoData"
        anchors.centerIn: parent
        visible: tab.empty && !SongRowActions.footerBusy(tab.songList.status)
        text: SongRowActions.footerError(tab.songList.status) ? qsTr("Load Error") : qsTr("No Data")
        color: Theme.onSurfaceVariant
        font.pixelSize: 16
    }
}
