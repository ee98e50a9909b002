import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The "Discover" tab of the TV main page: three shortcut cards (the daily list, the favourite
// songs, the local songs), then rows of playlists, recently and frequently played songs or
// albums and random albums, all from the app's home data. Up and Down move from row to row,
// Left and Right within a row; Enter plays a song or opens a card's songs page.
//
// Focus: a row taken by Up or Down focuses the item at the column focused last in any row
// (the row's last item when it is shorter). A key that moved no focus on its way down is
// handled when it comes up: Up on the first row, Down on the last, Left and Right at a row's
// ends and the back key go to the main page's tab handling.
FocusScope {
    id: page
    objectName: "homeTvPage"
    property real topInset: 0
    property var mainPage: null
    readonly property alias controller: controller
    readonly property alias scroller: scroller
    // The item (row and index) that had the focus when the last key went down, or null.
    property var rememberedItem: null
    // The index of the item focused last in any row, or -1.
    property int rememberedColumn: -1
    // The key that went down in this page: only its release is handled.
    property int pendingKey: -1
    readonly property var rows: [shortcutRow, playlistRow, recentRow, oftenRow, randomRow]

    HomePageController {
        id: controller
    }

    function passToShell(key) {
        if (page.mainPage)
            page.mainPage.handleTabKeys(key)
    }
    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    function shownRows() {
        return page.rows.filter(row => row.visible && row.count > 0)
    }
    // The row that holds the focus, or null.
    function focusedRow() {
        for (const row of page.rows)
            if (row.activeFocus)
                return row
        return null
    }
    // Up or Down from a row: the next shown row that way, or the tab handling at the ends.
    function moveFrom(row, key) {
        const shown = page.shownRows()
        const at = shown.indexOf(row)
        if (key === Qt.Key_Down) {
            if (at >= 0 && at + 1 < shown.length)
                shown[at + 1].forceActiveFocus()
            else
                page.passToShell(key)
        } else if (key === Qt.Key_Up) {
            if (at > 0) {
                shown[at - 1].forceActiveFocus()
            } else {
                page.rememberedItem = null
                page.passToShell(key)
            }
        } else {
            page.passToShell(key)
        }
    }
    function activate(row, index) {
        if (index < 0 || index >= row.count)
            return
        if (row === shortcutRow) {
            controller.openShortcut(shortcuts[index].type)
        } else if (row === playlistRow) {
            controller.openPlaylist(index)
        } else {
            const cards = row.model
            if (cards.albums)
                controller.openAlbum(cards, index)
            else
                controller.playSong(cards, index)
        }
    }

    readonly property var shortcuts: [
        { "type": "suggest", "title": qsTr("Daily Recommended"),
          "image": "qrc:/Tonvale/Pages/assets/images/suggestion_background.jpg" },
        { "type": "starred_music", "title": qsTr("Favorite Songs"),
          "image": "qrc:/Tonvale/Pages/assets/images/favorite_background.jpg" },
        { "type": "local_music", "title": qsTr("Local"),
          "image": "qrc:/Tonvale/Pages/assets/images/download_background.jpg" }
    ]

    // Nothing inside has the focus: the shortcut row takes it after this frame.
    onActiveFocusChanged: {
        if (activeFocus)
            Qt.callLater(() => {
                if (page.activeFocus && !page.focusedRow())
                    shortcutRow.forceActiveFocus()
            })
    }
    onVisibleChanged: {
        if (!visible) {
            page.rememberedItem = null
            page.rememberedColumn = -1
        }
    }
    // The back key outside the rows (the page itself has the focus).
    Keys.onPressed: event => {
        if (!event.isAutoRepeat)
            page.pendingKey = event.key
    }
    Keys.onReleased: event => {
        if (event.isAutoRepeat)
            return
        event.accepted = true
        if (page.pendingKey === event.key)
            page.passToShell(event.key)
        page.pendingKey = -1
    }

    // One row: its title over a horizontal list of cards; the list holds the row's focus.
    component CardRow: Column {
        id: section
        property alias list: cardList
        property string title
        property string listName
        property real rowHeight: 180
        property alias model: cardList.model
        property alias delegate: cardList.delegate
        property alias count: cardList.count
        width: parent ? parent.width : 0
        spacing: 8
        visible: cardList.count > 0
        height: visible ? implicitHeight : 0
        Label {
            visible: section.title.length > 0
            leftPadding: 56
            text: section.title
            color: "white"
            font.pixelSize: 20
            font.bold: true
        }
        ListView {
            id: cardList
            objectName: section.listName
            width: section.width
            height: section.rowHeight
            leftMargin: 48
            rightMargin: 48
            spacing: 8
            orientation: ListView.Horizontal
            clip: true
            keyNavigationEnabled: true
            highlightMoveDuration: 200
            boundsBehavior: Flickable.StopAtBounds
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                currentIndex = page.rememberedColumn >= 0
                        ? Math.min(page.rememberedColumn, count - 1) : 0
                scroller.show(section)
            }
            Keys.onPressed: event => {
                if (event.isAutoRepeat)
                    return
                page.pendingKey = event.key
                page.rememberedItem = { "row": cardList, "index": cardList.currentIndex }
                if (page.isConfirmKey(event.key) || event.key === Qt.Key_Up
                        || event.key === Qt.Key_Down)
                    event.accepted = true
            }
            Keys.onReleased: event => {
                if (event.isAutoRepeat)
                    return
                event.accepted = true
                const pressedHere = page.pendingKey === event.key
                page.pendingKey = -1
                page.rememberedColumn = cardList.currentIndex
                const remembered = page.rememberedItem
                if (!pressedHere || !remembered || remembered.row !== cardList
                        || remembered.index !== cardList.currentIndex)
                    return
                if (page.isConfirmKey(event.key))
                    page.activate(cardList, cardList.currentIndex)
                else
                    page.moveFrom(cardList, event.key)
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "homeTvRows"
        anchors.fill: parent
        contentHeight: column.height
        clip: true
        interactive: false
        Behavior on contentY {
            NumberAnimation { duration: 200 }
        }
        // Shows the whole row, its title included.
        function show(item) {
            const at = item.mapToItem(column, 0, 0).y
            const top = at - page.topInset - 12
            if (top < contentY)
                contentY = Math.max(0, top)
            else if (at + item.height > contentY + height)
                contentY = Math.min(at + item.height - height + 12,
                                    Math.max(0, contentHeight - height))
        }

        Column {
            id: column
            width: scroller.width
            topPadding: page.topInset + 12
            bottomPadding: 24
            spacing: 16

            CardRow {
                id: shortcutSection
                listName: "homeTvShortcuts"
                rowHeight: 150
                model: page.shortcuts
                delegate: Item {
                    id: shortcut
                    required property int index
                    required property var modelData
                    readonly property bool focused: ListView.isCurrentItem
                                                    && ListView.view.activeFocus
                    objectName: "homeTvShortcut_" + modelData.type
                    width: 216
                    height: 150
                    Rectangle {
                        id: card
                        anchors.centerIn: parent
                        width: shortcut.focused ? 216 : 200
                        height: shortcut.focused ? 150 : 134
                        radius: 12
                        color: "#303030"
                        border.width: shortcut.focused ? 2 : 0
                        border.color: "white"
                        clip: true
                        Behavior on width {
                            NumberAnimation { duration: 200 }
                        }
                        Behavior on height {
                            NumberAnimation { duration: 200 }
                        }
                        Image {
                            anchors.fill: parent
                            anchors.margins: card.border.width
                            source: shortcut.modelData.image
                            fillMode: Image.PreserveAspectCrop
                            sourceSize: Qt.size(432, 300)
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: card.border.width
                            radius: card.radius
                            color: Qt.rgba(0, 0, 0, 0.4)
                        }
                        Label {
                            anchors.centerIn: parent
                            width: parent.width - 24
                            horizontalAlignment: Text.AlignHCenter
                            text: shortcut.modelData.title
                            color: "white"
                            font.pixelSize: 20
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                shortcutRow.currentIndex = shortcut.index
                                shortcutRow.forceActiveFocus()
                                page.activate(shortcutRow, shortcut.index)
                            }
                        }
                    }
                }
            }

            CardRow {
                id: playlistSection
                listName: "homeTvPlaylists"
                title: qsTr("Playlists")
                rowHeight: 160
                model: controller.playlists
                delegate: homeTile
            }
            CardRow {
                id: recentSection
                listName: "homeTvRecentPlayed"
                title: qsTr("Recently Played")
                model: controller.recentPlayed
                delegate: homeTile
            }
            CardRow {
                id: oftenSection
                listName: "homeTvOftenPlayed"
                title: qsTr("Frequently Played")
                model: controller.oftenPlayed
                delegate: homeTile
            }
            CardRow {
                id: randomSection
                listName: "homeTvRandomAlbums"
                title: qsTr("Random Albums")
                model: controller.randomAlbums
                delegate: homeTile
            }
        }
    }

    readonly property alias shortcutRow: shortcutSection.list
    readonly property alias playlistRow: playlistSection.list
    readonly property alias recentRow: recentSection.list
    readonly property alias oftenRow: oftenSection.list
    readonly property alias randomRow: randomSection.list

    // A card of a home row: an album, a song or a playlist. A focused song shows a pause mark
    // while it is the song that plays, a play mark otherwise.
    Component {
        id: homeTile
        Item {
            id: tile
            required property int index
            required property string title
            required property string subtitle
            required property string coverArtId
            required property int kind
            required property string itemId
            required property string serverId
            required property string album
            required property string artist
            readonly property ListView view: ListView.view
            readonly property bool focused: ListView.isCurrentItem && view && view.activeFocus
            readonly property bool song: view && view.model && !view.model.albums
                                         && !view.model.playlists
            readonly property bool playsNow: tile.song && MusicBarModel.playing
                                             && MusicBarModel.itemId === tile.itemId
            objectName: "homeTvTile"
            width: 120
            height: view ? view.height : 180
            TvCoverTile {
                id: cover
                size: 120
                width: 120
                focused: tile.focused
                title: tile.title
                subtitle: tile.subtitle
                itemId: tile.itemId
                serverId: tile.serverId
                coverArtId: tile.coverArtId
                coverType: tile.kind
                album: tile.album
                artist: tile.artist
                onPressed: {
                    tile.view.currentIndex = tile.index
                    tile.view.forceActiveFocus()
                    page.activate(tile.view, tile.index)
                }
            }
            Rectangle {
                objectName: tile.playsNow ? "homeTvPauseMark" : "homeTvPlayMark"
                visible: tile.song && tile.focused
                x: (120 - width) / 2
                y: (120 - height) / 2
                width: 48
                height: 48
                radius: 24
                color: Qt.rgba(0, 0, 0, 0.5)
                Image {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    sourceSize: Qt.size(64, 64)
                    source: tile.playsNow ? "qrc:/Tonvale/Views/assets/icons/pause.svg"
                                          : "qrc:/Tonvale/Views/assets/icons/play.svg"
                }
            }
        }
    }
}
