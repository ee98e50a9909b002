import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The albums in the TV layout: a grid of cover cards 120 wide (title, album artists), paged
// as the focus nears its end; no search, filter or sort. As the page of "albums" it carries
// the title "Album" or the genre's; embedded in the libraries tab it has none. The arrow keys
// move between the cards, Enter opens the album's songs.
FocusScope {
    id: page
    objectName: "tvAlbumsGrid"
    property var route: ({})
    property var arguments: ({})
    property bool embedded: false
    readonly property var genre: page.arguments.genre === undefined ? null : page.arguments.genre
    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property int columns: Math.max(1, Math.floor((grid.width - 32) / 120))
    readonly property real tileWidth: Math.max(1, (grid.width - 32 - (columns - 1) * 16) / columns)

    AlbumsPageController {
        id: controller
        genre: page.genre
        Component.onCompleted: reload()
    }

    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === page)
            grid.forceActiveFocus()
    }
    Keys.onPressed: event => {
        if (!page.embedded && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)) {
            event.accepted = true
            Router.pop()
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: !page.embedded
        color: "#161616"
    }
    Label {
        id: titleLabel
        objectName: "tvAlbumsTitle"
        visible: !page.embedded
        x: 24
        y: 16
        height: visible ? implicitHeight : 0
        text: page.genre ? (page.genre.title && page.genre.title.length > 0 ? page.genre.title
                                                                               : qsTr("Unknown Genre"))
                         : qsTr("Album")
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 24
        font.bold: true
    }

    GridView {
        id: grid
        // The focus lands on a row: the first while none is current.
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        objectName: "tvAlbumGrid"
        anchors.top: titleLabel.bottom
        anchors.topMargin: page.embedded ? 0 : 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftMargin: 16
        rightMargin: 16
        focus: true
        clip: true
        model: controller
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: page.tileWidth + 16
        cellHeight: page.tileWidth + 56
        function nearEnd() {
            return contentHeight > 0 && contentY + height + 200 >= originY + contentHeight
        }
        function loadMoreWhenNearEnd() {
            if (controller.hasMore && !controller.loading && controller.count > 0
                    && !SongRowActions.footerError(controller.status) && nearEnd())
                controller.loadMore()
        }
        onContentYChanged: loadMoreWhenNearEnd()
        onContentHeightChanged: loadMoreWhenNearEnd()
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
                    controller.openAlbum(currentIndex)
            }
        }

        delegate: Item {
            id: cell
            required property int index
            required property string title
            required property string artist
            required property string coverArtId
            required property string itemId
            required property string serverId
            objectName: "tvAlbumTile"
            width: grid.cellWidth
            height: grid.cellHeight
            TvCoverTile {
                width: page.tileWidth
                height: grid.cellHeight
                size: page.tileWidth
                focused: cell.GridView.isCurrentItem && grid.activeFocus
                title: cell.title
                subtitle: cell.artist
                itemId: cell.itemId
                coverArtId: cell.coverArtId
                serverId: cell.serverId
                onPressed: {
                    grid.currentIndex = cell.index
                    grid.forceActiveFocus()
                    controller.openAlbum(cell.index)
                }
            }
        }

        footer: LoadMoreFooter {
            width: grid.width - 32
            status: controller.status
            onRetry: controller.count > 0 ? controller.loadMore() : controller.reload()
        }
    }
}
