import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The albums page: a grid of album covers with title, artists and year, paged as it scrolls,
// with the search field, the filter button and the "Sort Method" menu (none for a genre's
// albums). A click opens the album's songs page; a secondary click its menu. The grid builds
// the tiles in view and one screen above and below, so only their covers are loaded and kept.
PageFrame {
    id: page
    objectName: "albumsPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias grid: grid
    // 16 on the left and the right, 16 between the columns (the grid starts 16 in and gives
    // each cell its tile and the gap after it).
    readonly property real contentWidth: width
    readonly property int columns: Math.max(1, Math.floor((contentWidth - 32) / 108))
    readonly property real tileWidth: Math.max(1, (contentWidth - 32 - (columns - 1) * 16) / columns)
    readonly property bool headerShown: controller.searchAvailable || controller.filterAvailable

    title: controller.title
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            id: sortButton
            objectName: "sortMethodButton"
            visible: controller.sortAvailable
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Sort Method")
            // Opened on the page (not on the button) so that the items keep the page's colours.
            onClicked: {
                const at = sortButton.mapToItem(page, 0, sortButton.height);
                sortMenu.popup(page, at.x, at.y);
            }
        }
    ]

    AlbumsPageController {
        id: controller
        genre: page.arguments.genre === undefined ? null : page.arguments.genre
        Component.onCompleted: reload()
    }

    Menu {
        id: sortMenu
        objectName: "sortMenu"
        width: 300
        MenuItem {
            objectName: "sortMenuTitle"
            text: qsTr("Please Select Sorting Method")
            enabled: false
        }
        MenuSeparator {}
        Instantiator {
            model: sortMenu.visible ? controller.sortMenuItems() : []
            delegate: MenuItem {
                required property var modelData
                objectName: "sortMenuItem"
                text: modelData.label
                enabled: modelData.enabled
                checkable: false
                icon.source: modelData.checked ? "qrc:/Tonvale/Shell/assets/icons/check.svg" : ""
                onTriggered: controller.chooseSort(modelData.sort)
            }
            onObjectAdded: (index, object) => sortMenu.insertItem(index + 2, object)
            onObjectRemoved: (index, object) => sortMenu.removeItem(object)
        }
    }

    Menu {
        id: filterMenu
        objectName: "albumFilterMenu"
        Instantiator {
            model: filterMenu.visible ? controller.filterMenuItems() : []
            delegate: MenuItem {
                required property var modelData
                objectName: "albumFilterMenuItem"
                text: modelData.label
                enabled: modelData.enabled
                onTriggered: controller.chooseFilterItem(modelData.key)
            }
            onObjectAdded: (index, object) => filterMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => filterMenu.removeItem(object)
        }
    }

    GridView {
        id: grid
        objectName: "albumGrid"
        anchors.fill: parent
        anchors.leftMargin: 16
        clip: true
        model: controller
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: page.tileWidth + 16
        cellHeight: page.tileWidth + 70
        // One screen above and below the visible tiles stays built; the rest is released.
        cacheBuffer: Math.max(0, height)
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        // The next page when the end comes within 50 pixels.
        function nearEnd() {
            return contentHeight > 0 && contentY + height + 50 >= originY + contentHeight;
        }
        // After a failed page only the footer's retry asks again.
        function loadMoreWhenNearEnd() {
            if (controller.hasMore && !controller.loading && controller.count > 0
                    && !SongRowActions.footerError(controller.status) && nearEnd())
                controller.loadMore();
        }
        onContentYChanged: loadMoreWhenNearEnd()
        onContentHeightChanged: loadMoreWhenNearEnd()

        header: Item {
            width: grid.width - 16
            height: page.headerShown ? 64 : 16
            Row {
                objectName: "albumSearchRow"
                visible: page.headerShown
                anchors.fill: parent
                SearchField {
                    id: searchField
                    objectName: "albumSearchField"
                    visible: controller.searchAvailable
                    width: parent.width - (filterButton.visible ? filterButton.width + 8 : 0)
                    height: parent.height
                    backgroundColor: Theme.surfaceVariant
                    input.placeholderText: qsTr("Search Album/Artist")
                    onSearchChanged: text => controller.search(text)
                    Connections {
                        target: searchField.input
                        function onActiveFocusChanged() {
                            HotkeySettings.setTextFieldFocused(searchField.input.activeFocus);
                        }
                    }
                }
                IconAction {
                    id: filterButton
                    objectName: "albumFilterButton"
                    visible: controller.filterAvailable
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: "qrc:/Tonvale/Shell/assets/icons/tag.svg"
                    iconSize: 22
                    // Coloured while a filter is set.
                    iconColor: controller.hasFilter ? Theme.primary : Theme.onSurfaceVariant
                    onClicked: filterMenu.popup(filterButton, 0, filterButton.height)
                }
            }
        }

        delegate: Item {
            id: cell
            required property int index
            required property string title
            required property string subtitle
            required property string coverArtId
            required property string itemId
            required property string serverId
            objectName: "albumTile"
            width: grid.cellWidth
            height: grid.cellHeight
            // A tile in the grid's pool loads nothing and keeps no cover: taken out again, it
            // loads the cover of its new album (never showing the one before).
            GridView.onPooled: tile.coverActive = false
            GridView.onReused: tile.coverActive = true
            ContextMenuRegion {
                id: region
                width: page.tileWidth
                height: tile.height
                menuBuilder: function () { return controller.albumMenu(cell.index); }
                CoverCard {
                    id: tile
                    size: page.tileWidth
                    title: cell.title
                    subtitle: cell.subtitle
                    itemId: cell.itemId
                    coverArtId: cell.coverArtId
                    serverId: cell.serverId
                    onTapped: controller.openAlbum(cell.index)
                }
            }
        }

        footer: LoadMoreFooter {
            width: grid.width - 16
            status: controller.status
            bottomInset: page.musicBarInset
            onRetry: controller.count > 0 ? controller.loadMore() : controller.reload()
        }
    }

    EmptyStateView {
        objectName: "albumsEmpty"
        anchors.centerIn: parent
        visible: controller.count === 0 && !controller.loading && !SongRowActions.footerError(controller.status)
    }
}
