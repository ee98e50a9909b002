import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The songs page of any song list (all songs, an album, a playlist, a folder, the favourites,
// the local songs...): the toolbar with the page menu, the header that scrolls away (cover,
// title, second line, the album's rating), the pinned action bar, the search row, the folder
// rows and the song rows; the selection bar takes the music bar's place in multi-select.
PageFrame {
    id: page
    objectName: "songListPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias list: songs
    readonly property var songList: controller.songList
    readonly property real headerHeight: 152
    readonly property real barHeight: 64
    readonly property bool searchRowShown: controller.searchEnabled || controller.filterButtonShown
    readonly property real scrolled: songs.contentY - songs.originY

    title: controller.toolbarTitle
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            objectName: "pageMenuButton"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("More")
            onClicked: {
                if (!page.songList.selectionMode)
                    pageMenu.popup(this, 0, height);
            }
        }
    ]

    SongPageController {
        id: controller
        pageInfo: page.arguments.pageInfo || ({})
    }

    // Multi-select puts its bar into the music bar's place.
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
            objectName: "songSelectionBar"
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
                objectName: "removeSelectedFromPlaylist"
                visible: controller.type === "song_list"
                iconSource: "qrc:/Tonvale/Shell/assets/icons/music_list.svg"
                iconColor: Theme.onSurface
                onClicked: controller.removeSelectedFromPlaylist()
            }
            IconAction {
                objectName: "unfavouriteSelected"
                iconSource: "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
                iconColor: Theme.onSurface
                onClicked: SongRowActions.unfavouriteSelected(page.songList)
            }
        }
    }

    Menu {
        id: pageMenu
        objectName: "pageMenu"
        MenuItem {
            id: menuHeader
            objectName: "pageMenuHeader"
            height: 64
            contentItem: Row {
                spacing: 10
                Image {
                    width: 44
                    height: 44
                    source: "qrc:/Tonvale/Pages/assets/images/album_bg.png"
                    sourceSize: Qt.size(88, 88)
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 180
                    Label {
                        width: parent.width
                        text: controller.pageTitle
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        text: controller.menuHeaderSubtitle()
                        textFormat: Text.PlainText
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
            }
            onTriggered: controller.runAction(0) // refresh
        }
        MenuSeparator {}
        Instantiator {
            model: pageMenu.visible ? controller.menuItems() : []
            delegate: MenuItem {
                required property var modelData
                objectName: "pageMenuItem"
                text: modelData.label
                enabled: modelData.enabled
                palette.windowText: modelData.destructive ? Theme.error : Theme.onSurface
                onTriggered: controller.runAction(modelData.key)
            }
            onObjectAdded: (index, object) => pageMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => pageMenu.removeItem(object)
        }
    }

    Menu {
        id: filterMenu
        objectName: "filterMenu"
        Instantiator {
            model: filterMenu.visible ? controller.filterMenuItems() : []
            delegate: MenuItem {
                required property var modelData
                objectName: "filterMenuItem"
                text: modelData.label
                enabled: modelData.enabled
                onTriggered: controller.chooseFilterItem(modelData.key)
            }
            onObjectAdded: (index, object) => filterMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => filterMenu.removeItem(object)
        }
    }

    ListView {
        id: songs
        objectName: "songRows"
        anchors.fill: parent
        clip: true
        model: page.songList
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        // A list that loads again starts under its header, as it opened; the view would
        // otherwise keep its first row at the top and the header out of sight.
        property bool keepTop: true
        function holdTop() {
            if (keepTop && contentY !== originY)
                Qt.callLater(() => {
                    if (songs.keepTop)
                        songs.contentY = songs.originY;
                });
        }
        // The toolbar takes the page title once the header is scrolled away. Set from the
        // position's own signals, not from a change of `scrolled`: what the page does on a
        // collapse may move the list again, which would run into the binding of `scrolled`
        // while it is still being written.
        function followHeader() {
            controller.collapsed = contentY - originY >= page.headerHeight;
        }
        onMovementStarted: keepTop = false
        onCountChanged: holdTop()
        onContentYChanged: {
            holdTop();
            followHeader();
        }
        onOriginYChanged: {
            holdTop();
            followHeader();
        }
        Connections {
            target: page.songList
            function onModelReset() {
                songs.keepTop = true;
            }
        }
        // The rows come in page by page as the list nears its end.
        onAtYEndChanged: {
            if (atYEnd && page.songList.count > 0)
                page.songList.loadMore();
        }

        header: Column {
            width: songs.width
            Item {
                id: header
                objectName: "songPageHeader"
                width: parent.width
                height: page.headerHeight
                Item {
                    id: cover
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 120
                    height: 120
                    Image {
                        anchors.fill: parent
                        visible: !controller.hasCover
                        source: "qrc:/Tonvale/Pages/assets/images/album_bg.png"
                        sourceSize: Qt.size(240, 240)
                        fillMode: Image.PreserveAspectCrop
                    }
                    CoverImageView {
                        anchors.fill: parent
                        // Its own `controller` is the cover's: the page's is named in full.
                        visible: page.controller.hasCover
                        size: 120
                        radius: 8
                        itemId: page.controller.coverItemId
                        coverArtId: page.controller.coverArtId
                        serverId: page.controller.coverServerId
                        title: page.controller.pageTitle
                    }
                }
                Column {
                    anchors.left: cover.right
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Label {
                        objectName: "headerTitle"
                        width: parent.width
                        text: controller.pageTitle
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        font.bold: true
                        font.pixelSize: 20
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        Label {
                            objectName: "headerSecondLine"
                            width: Math.min(implicitWidth, parent.width - artists.width - 8)
                            text: controller.secondLine
                            textFormat: Text.PlainText
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 14
                            maximumLineCount: 4
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            // A text cut at its fourth line is read in full in the viewer.
                            MouseArea {
                                objectName: "headerSecondLineMore"
                                anchors.fill: parent
                                enabled: parent.truncated
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: Router.pushNamed("textViewer", {}, {
                                    "title": controller.pageTitle,
                                    "text": controller.secondLine
                                })
                            }
                        }
                        Label {
                            id: artists
                            width: Math.min(implicitWidth, parent.width / 2)
                            visible: text.length > 0
                            text: controller.albumArtists
                            textFormat: Text.PlainText
                            color: Theme.primary
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                    }
                    RatingBar {
                        objectName: "albumRating"
                        visible: controller.showRating
                        starSize: 18
                        value: controller.ratingStars
                        allowHalf: controller.halfStars
                        interactive: !controller.busy
                        onRated: value => controller.rateAlbum(value)
                    }
                }
            }
            // The action bar's place; the bar itself stays pinned above the list.
            Item {
                width: parent.width
                height: page.barHeight
            }
            Row {
                objectName: "searchRow"
                visible: page.searchRowShown
                width: parent.width
                height: visible ? 64 : 0
                SearchField {
                    id: searchField
                    objectName: "songSearchField"
                    width: parent.width - (filterButton.visible ? filterButton.width + 8 : 0)
                    height: parent.height
                    enabled: controller.searchEnabled
                    backgroundColor: Theme.surfaceVariant
                    input.placeholderText: qsTr("Search Song/Album/Artist")
                    onSearchChanged: text => controller.search(text)
                    Connections {
                        target: searchField.input
                        function onActiveFocusChanged() {
                            HotkeySettings.setTextFieldFocused(searchField.input.activeFocus);
                        }
                    }
                    Connections {
                        target: controller
                        function onSearchTextChanged() {
                            if (searchField.text !== controller.searchText)
                                searchField.text = controller.searchText;
                        }
                    }
                }
                IconAction {
                    id: filterButton
                    objectName: "filterButton"
                    visible: controller.filterButtonShown
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: "qrc:/Tonvale/Shell/assets/icons/tag.svg"
                    iconSize: 22
                    // Coloured while a filter is set.
                    iconColor: controller.hasFilter ? Theme.primary : Theme.onSurfaceVariant
                    onClicked: filterMenu.popup(filterButton, 0, filterButton.height)
                }
            }
            Repeater {
                model: controller.folders
                delegate: FolderRow {
                    required property var modelData
                    objectName: "folderRow"
                    width: songs.width
                    folderId: modelData.id
                    folderName: modelData.name
                    opens: !page.songList.selectionMode
                }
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
            status: page.songList.status
            bottomInset: page.musicBarInset
            onRetry: page.songList.loadMore()
        }
    }

    SongListHeader {
        id: actionBar
        objectName: "songActionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        y: Math.max(0, page.headerHeight - page.scrolled)
        totalCount: controller.songCount
        totalKnown: controller.songCountKnown
        resumeTitle: controller.resumeTitle
        shuffle: controller.shuffle
        selectionMode: page.songList.selectionMode
        allSelected: page.songList.allSelected
        canLocate: controller.locateAvailable
        onPlay: controller.playAll()
        onSwitchPlayMode: mode => controller.switchPlayMode(mode)
        onToggleSelection: page.songList.toggleMultiSelect()
        onSelectAll: page.songList.selectAll()
        onLocate: {
            const row = controller.locateCurrentSong();
            if (row >= 0) {
                songs.keepTop = false;
                songs.positionViewAtIndex(row, ListView.Beginning);
            }
        }
    }
}
