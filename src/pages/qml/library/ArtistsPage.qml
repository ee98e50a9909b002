import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The artists page (the album-artists page on its own route): the artists as a list with
// their song counts and duplicate marks, or as a grid of round pictures, with the search row
// (its filter button by server kind) and the letter index at the right edge. A row or a tile
// opens the artist; a long press on a row copies the name.
PageFrame {
    id: page
    objectName: "artistsPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property Item view: controller.grid ? gridLoader.item : listLoader.item
    readonly property real rowHeight: 64
    readonly property real headerHeight: controller.searchAvailable ? 64 : 16
    readonly property int columns: Math.max(1, Math.floor((width - 32) / 108))
    readonly property real tileWidth: Math.max(1, (width - 32 - (columns - 1) * 16) / columns)
    // The letter held on the index bar ("" for none) and the height of its centre.
    property string heldLetter: ""
    property real heldAt: 0

    title: controller.title
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            objectName: "artistLayoutButton"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: controller.grid ? qsTr("ListView") : qsTr("GridView")
            onClicked: controller.toggleLayout()
        }
    ]

    ArtistsPageController {
        id: controller
        albumArtist: page.route.name === "albumArtists"
        Component.onCompleted: reload()
        onDisplayedRowsWanted: Qt.callLater(page.reportRows)
    }

    // The rows of the list on screen, for their details (tiles load none).
    function reportRows() {
        const list = listLoader.item;
        if (controller.grid || !list || controller.count === 0)
            return;
        const header = list.headerItem ? list.headerItem.height : 0;
        const top = Math.max(list.contentY, list.originY + header);
        let first = list.indexAt(20, top + 1);
        let last = list.indexAt(20, list.contentY + list.height - 1);
        if (first < 0)
            first = 0;
        if (last < 0)
            last = controller.count - 1;
        controller.setDisplayedRows(first, last);
    }

    // Puts the first artist of the letter 60 below the top, all rows taken as equally high.
    function jumpTo(letter) {
        const flick = page.view;
        if (!flick)
            return;
        const row = controller.rowOfLetter(letter);
        const height = controller.grid ? page.tileWidth + 44 + 8 : page.rowHeight;
        const offset = controller.jumpOffset(row, height, page.headerHeight,
                                             controller.grid ? page.columns : 1);
        const most = Math.max(0, flick.contentHeight - flick.height);
        flick.contentY = flick.originY + Math.min(offset, most);
    }

    Menu {
        id: filterMenu
        objectName: "artistFilterMenu"
        Instantiator {
            model: filterMenu.visible ? controller.filterMenuItems() : []
            delegate: MenuItem {
                required property var modelData
                objectName: modelData.title ? "artistFilterMenuTitle" : "artistFilterMenuItem"
                text: modelData.label
                enabled: modelData.enabled
                font.bold: modelData.title
                onTriggered: controller.chooseFilterItem(modelData.index)
            }
            onObjectAdded: (index, object) => filterMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => filterMenu.removeItem(object)
        }
    }

    Component {
        id: searchRow
        Item {
            width: parent ? parent.width : 0
            height: page.headerHeight
            Row {
                objectName: "artistSearchRow"
                visible: controller.searchAvailable
                anchors.fill: parent
                SearchField {
                    id: searchField
                    objectName: "artistSearchField"
                    width: parent.width - (filterButton.visible ? filterButton.width + 8 : 0) - 24
                    height: parent.height
                    text: controller.searchText
                    backgroundColor: Theme.surfaceVariant
                    input.placeholderText: qsTr("Search")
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
                    objectName: "artistFilterButton"
                    visible: controller.filterControl !== 0
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 22
                    iconSource: controller.filterControl === 2 || controller.filterKind === "favorite"
                        ? (controller.hasFilter ? "qrc:/Tonvale/Shell/assets/icons/heart.svg"
                                                : "qrc:/Tonvale/Shell/assets/icons/heart_outline.svg")
                        : (controller.hasFilter ? "qrc:/Tonvale/Shell/assets/icons/star.svg"
                                                : "qrc:/Tonvale/Shell/assets/icons/tag.svg")
                    // Coloured while a filter is set; an unrated filter in the plain text colour.
                    iconColor: !controller.hasFilter ? Theme.onSurfaceVariant
                        : (controller.filterKind === "unrated" ? Theme.onSurface : Theme.primary)
                    onClicked: {
                        if (controller.filterControl === 2)
                            controller.toggleFavourite();
                        else
                            filterMenu.popup(filterButton, 0, filterButton.height);
                    }
                }
            }
        }
    }

    Component {
        id: footer
        LoadMoreFooter {
            width: parent ? parent.width : 0
            status: controller.status
            bottomInset: page.musicBarInset
            onRetry: controller.reload()
        }
    }

    Loader {
        id: listLoader
        anchors.fill: parent
        active: !controller.grid
        sourceComponent: ListView {
            id: list
            objectName: "artistList"
            clip: true
            model: controller
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            header: searchRow
            footer: footer
            onContentYChanged: page.reportRows()
            onHeightChanged: page.reportRows()
            onCountChanged: Qt.callLater(page.reportRows)
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string name
                required property string placeholder
                required property string subtitle
                required property string itemId
                required property string serverId
                required property bool hasDuplicates
                objectName: "artistRow"
                width: list.width - 24
                height: page.rowHeight
                onClicked: controller.openArtist(row.index)
                onPressAndHold: controller.copyName(row.index)
                contentItem: Item {
                    CoverImageView {
                        id: picture
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        size: 40
                        radius: 20
                        coverType: 1 // an artist
                        itemId: row.itemId
                        coverArtId: row.itemId
                        serverId: row.serverId
                        artist: row.name
                        title: row.name
                        placeholder: Component {
                            Rectangle {
                                color: "#BDBDBD"
                                radius: 20
                                Text {
                                    anchors.centerIn: parent
                                    text: row.placeholder
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    font.pixelSize: 16
                                    color: "white"
                                }
                            }
                        }
                    }
                    Column {
                        anchors.left: picture.right
                        anchors.leftMargin: 12
                        anchors.right: mark.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Label {
                            objectName: "artistName"
                            width: parent.width
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.onSurface
                            font.pixelSize: 15
                        }
                        Label {
                            objectName: "artistSongCount"
                            width: parent.width
                            text: row.subtitle
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                        }
                    }
                    IconImage {
                        id: mark
                        objectName: "artistDuplicateMark"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.hasDuplicates
                        width: 14
                        height: 14
                        sourceSize: Qt.size(14, 14)
                        source: "qrc:/Tonvale/Shell/assets/icons/copy.svg"
                        color: Theme.error
                    }
                }
            }
        }
    }

    Loader {
        id: gridLoader
        anchors.fill: parent
        active: controller.grid
        sourceComponent: GridView {
            id: grid
            objectName: "artistGrid"
            leftMargin: 16
            clip: true
            model: controller
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            cellWidth: page.tileWidth + 16
            cellHeight: page.tileWidth + 44 + 8
            cacheBuffer: Math.max(0, height)
            header: searchRow
            footer: footer
            delegate: Item {
                id: cell
                required property int index
                required property string name
                required property string placeholder
                required property string itemId
                required property string serverId
                objectName: "artistTile"
                width: grid.cellWidth
                height: grid.cellHeight
                CoverCard {
                    id: tile
                    size: page.tileWidth
                    radius: page.tileWidth / 2
                    centered: true
                    coverType: 1 // an artist
                    title: cell.name
                    itemId: cell.itemId
                    coverArtId: cell.itemId
                    serverId: cell.serverId
                    artist: cell.name
                    placeholder: Component {
                        Rectangle {
                            color: "#BDBDBD"
                            radius: width / 2
                            Text {
                                anchors.centerIn: parent
                                text: cell.placeholder
                                textFormat: Text.PlainText
                                font.bold: true
                                font.pixelSize: Math.max(12, page.tileWidth * 0.3)
                                color: "white"
                            }
                        }
                    }
                    onTapped: controller.openArtist(cell.index)
                }
            }
        }
    }

    IndexBar {
        id: indexBar
        objectName: "artistIndexBar"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 20
        letters: controller.letters
        anchorItem: parent
        onSelect: (index, centreY) => {
            page.heldLetter = controller.letters[index];
            page.heldAt = centreY;
            page.jumpTo(page.heldLetter);
        }
        onEnd: page.heldLetter = ""
    }

    IndexLetterBubble {
        objectName: "artistLetterBubble"
        visible: page.heldLetter.length > 0
        letter: page.heldLetter
        x: page.width - 28 - width
        y: page.heldAt - 40
    }
}
