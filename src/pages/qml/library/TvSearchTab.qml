import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The "Search" tab of the TV main page: a search row on top, the search history as chips
// under it, and the found artists, albums and songs. A keyword typed and finished with Enter
// goes into the history; its chip searches it (a long press removes it). Arrow Down from the
// search row goes to the history (or to the results), Arrow Up back; other keys of the search
// row, and the back key anywhere, go to the main page.
FocusScope {
    id: tab
    objectName: "tvSearchTab"
    property real topInset: 0
    property var mainPage: null
    readonly property alias controller: controller
    readonly property var songList: controller.songList
    readonly property bool historyArea: !controller.loading && !controller.hasResult
    readonly property bool resultsShown: !controller.loading
                                         && (!controller.searched || controller.hasResult)
    property bool fieldFocused: false

    SearchPageController {
        id: controller
    }

    function passToHeader(key) {
        if (tab.mainPage)
            tab.mainPage.handleTabKeys(key)
    }
    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    // The first focusable part of the results, or null.
    function firstResult() {
        if (artistRow.count > 0)
            return artistRow
        if (albumRow.count > 0)
            return albumRow
        if (songs.count > 0)
            return songs
        return null
    }

    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === tab)
            Qt.callLater(() => searchRow.forceActiveFocus())
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            tab.passToHeader(event.key)
            event.accepted = true
        }
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            event.accepted = true
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.topMargin: tab.topInset + 12
        spacing: 12

        TvFocusArea {
            id: searchRow
            objectName: "tvSearchRow"
            x: 64
            width: parent.width - 128
            height: 48
            onActiveFocusChanged: tab.fieldFocused = activeFocus
            onEntered: field.forceActiveFocus()
            onKeyReleased: event => {
                if (event.key === Qt.Key_Down) {
                    if (tab.historyArea)
                        historySection.forceActiveFocus()
                    else if (tab.resultsShown && tab.firstResult())
                        results.forceActiveFocus()
                    event.accepted = true
                } else if (tab.isConfirmKey(event.key) && !field.activeFocus) {
                    field.forceActiveFocus()
                    event.accepted = true
                } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Left
                           || event.key === Qt.Key_Right) {
                    tab.passToHeader(event.key)
                    event.accepted = true
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Qt.rgba(1, 1, 1, 0.08)
                border.width: 1
                border.color: tab.fieldFocused ? "white" : "transparent"
            }
            Image {
                id: searchIcon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                sourceSize: Qt.size(24, 24)
                source: "qrc:/Tonvale/Views/assets/icons/search.svg"
            }
            TextField {
                id: field
                objectName: "tvSearchField"
                focus: true
                anchors.left: searchIcon.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Search")
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.54)
                color: "white"
                font.pixelSize: 18
                background: null
                onAccepted: {
                    if (text.length > 0)
                        controller.addHistoryEntry(text)
                }
                onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
                // The arrow keys that the text does not use leave the field.
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Down || event.key === Qt.Key_Up)
                        event.accepted = false
                }
            }
        }

        TvFocusArea {
            id: historySection
            objectName: "tvSearchHistory"
            visible: tab.historyArea
            x: 64
            width: parent.width - 128
            height: visible ? historyColumn.height : 0
            onEntered: {
                if (chips.count > 0)
                    chips.itemAt(0).forceActiveFocus()
            }
            onKeyReleased: event => {
                if (event.key === Qt.Key_Up) {
                    searchRow.forceActiveFocus()
                    event.accepted = true
                }
            }
            Column {
                id: historyColumn
                width: parent.width
                spacing: 10
                visible: field.text.length === 0 && controller.history.length > 0
                Label {
                    text: qsTr("Search History")
                    color: "white"
                    font.pixelSize: 20
                    font.bold: true
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        id: chips
                        model: controller.history
                        delegate: TvButton {
                            required property int index
                            required property string modelData
                            objectName: "tvHistoryChip"
                            text: modelData
                            background: Rectangle {
                                implicitHeight: 40
                                radius: 20
                                color: parent.focused ? "white" : Qt.rgba(1, 1, 1, 0.12)
                            }
                            KeyNavigation.right: chips.itemAt(index + 1)
                            KeyNavigation.left: index > 0 ? chips.itemAt(index - 1) : null
                            onClicked: {
                                field.text = modelData
                                controller.searchHistoryEntry(modelData)
                                results.forceActiveFocus()
                            }
                            onLongPressed: controller.removeHistoryEntry(modelData)
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: content.height - searchRow.height - historySection.height - 24

            BusyIndicator {
                anchors.centerIn: parent
                visible: controller.loading
                running: visible
            }
            Label {
                objectName: "tvSearchNoData"
                anchors.centerIn: parent
                visible: controller.noData
                text: qsTr("No Data")
                color: "white"
                font.pixelSize: 18
            }

            TvFocusArea {
                id: results
                objectName: "tvSearchResults"
                anchors.fill: parent
                visible: tab.resultsShown
                onEntered: {
                    const first = tab.firstResult()
                    if (first)
                        first.forceActiveFocus()
                }
                onKeyReleased: event => {
                    if (event.key === Qt.Key_Up) {
                        searchRow.forceActiveFocus()
                        event.accepted = true
                    }
                }

                Flickable {
                    id: scroller
                    anchors.fill: parent
                    contentHeight: resultColumn.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    function show(item) {
                        const at = item.mapToItem(resultColumn, 0, 0).y
                        if (at < contentY)
                            contentY = at
                        else if (at + item.height > contentY + height)
                            contentY = Math.min(at + item.height - height,
                                                Math.max(0, contentHeight - height))
                    }

                    Column {
                        id: resultColumn
                        width: scroller.width
                        spacing: 8

                        Label {
                            visible: artistRow.count > 0
                            leftPadding: 64
                            text: qsTr("Artists")
                            color: "white"
                            font.pixelSize: 20
                            font.bold: true
                        }
                        ListView {
                            id: artistRow
                            objectName: "tvSearchArtists"
                            visible: count > 0
                            width: parent.width
                            height: visible ? 150 : 0
                            leftMargin: 56
                            orientation: ListView.Horizontal
                            clip: true
                            keyNavigationEnabled: true
                            model: controller.artists
                            onActiveFocusChanged: {
                                if (!activeFocus)
                                    return
                                if (currentIndex < 0 && count > 0)
                                    currentIndex = 0
                                scroller.show(artistRow)
                            }
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Down) {
                                    if (albumRow.count > 0)
                                        albumRow.forceActiveFocus()
                                    else if (songs.count > 0)
                                        songs.forceActiveFocus()
                                    event.accepted = true
                                } else if (tab.isConfirmKey(event.key)) {
                                    event.accepted = true
                                }
                            }
                            Keys.onReleased: event => {
                                if (tab.isConfirmKey(event.key) && !event.isAutoRepeat) {
                                    event.accepted = true
                                    controller.openArtist(currentIndex)
                                }
                            }
                            delegate: TvCoverTile {
                                required property var modelData
                                required property int index
                                objectName: "tvSearchArtistTile"
                                size: 110
                                width: 110
                                height: 150
                                circular: true
                                focused: ListView.isCurrentItem && artistRow.activeFocus
                                coverType: 1
                                title: modelData.name
                                itemId: modelData.itemId
                                serverId: modelData.serverId
                                coverArtId: modelData.coverArtId
                                artist: modelData.name
                                onPressed: controller.openArtist(index)
                            }
                        }
                        Label {
                            visible: albumRow.count > 0
                            leftPadding: 64
                            text: qsTr("Albums")
                            color: "white"
                            font.pixelSize: 20
                            font.bold: true
                        }
                        ListView {
                            id: albumRow
                            objectName: "tvSearchAlbums"
                            visible: count > 0
                            width: parent.width
                            height: visible ? 180 : 0
                            leftMargin: 56
                            orientation: ListView.Horizontal
                            clip: true
                            keyNavigationEnabled: true
                            model: controller.albums
                            onActiveFocusChanged: {
                                if (!activeFocus)
                                    return
                                if (currentIndex < 0 && count > 0)
                                    currentIndex = 0
                                scroller.show(albumRow)
                            }
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Down && songs.count > 0) {
                                    songs.forceActiveFocus()
                                    event.accepted = true
                                } else if (event.key === Qt.Key_Up && artistRow.count > 0) {
                                    artistRow.forceActiveFocus()
                                    event.accepted = true
                                } else if (tab.isConfirmKey(event.key)) {
                                    event.accepted = true
                                }
                            }
                            Keys.onReleased: event => {
                                if (tab.isConfirmKey(event.key) && !event.isAutoRepeat) {
                                    event.accepted = true
                                    controller.openAlbum(currentIndex)
                                }
                            }
                            delegate: TvCoverTile {
                                required property var modelData
                                required property int index
                                objectName: "tvSearchAlbumTile"
                                size: 120
                                width: 120
                                height: 180
                                focused: ListView.isCurrentItem && albumRow.activeFocus
                                title: modelData.title
                                subtitle: modelData.subtitle
                                itemId: modelData.itemId
                                serverId: modelData.serverId
                                coverArtId: modelData.coverArtId
                                onPressed: controller.openAlbum(index)
                            }
                        }
                        Label {
                            visible: controller.hasResult && songs.count > 0
                            leftPadding: 64
                            text: qsTr("Songs")
                            color: "white"
                            font.pixelSize: 20
                            font.bold: true
                        }
                        ListView {
                            id: songs
                            objectName: "tvSearchSongs"
                            x: 48
                            width: parent.width - 96
                            height: contentHeight
                            interactive: false
                            keyNavigationEnabled: true
                            model: controller.hasResult ? tab.songList : null
                            Rectangle {
                                z: -1
                                anchors.fill: parent
                                radius: 8
                                color: Theme.surface
                            }
                            onCurrentIndexChanged: {
                                if (currentItem)
                                    scroller.show(currentItem)
                            }
                            onActiveFocusChanged: {
                                if (activeFocus && currentIndex < 0 && count > 0)
                                    currentIndex = 0
                                if (activeFocus && currentItem)
                                    scroller.show(currentItem)
                            }
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Up && currentIndex <= 0
                                        && (albumRow.count > 0 || artistRow.count > 0)) {
                                    (albumRow.count > 0 ? albumRow : artistRow).forceActiveFocus()
                                    event.accepted = true
                                } else if (tab.isConfirmKey(event.key)) {
                                    event.accepted = true
                                }
                            }
                            Keys.onReleased: event => {
                                if (tab.isConfirmKey(event.key) && !event.isAutoRepeat) {
                                    event.accepted = true
                                    tab.playRow(currentIndex)
                                }
                            }
                            delegate: SongListTile {
                                id: songCell
                                objectName: "tvSearchSongRow"
                                width: songs.width
                                list: tab.songList
                                onTapped: row => {
                                    songs.currentIndex = row
                                    songs.forceActiveFocus()
                                    tab.playRow(row)
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    color: "transparent"
                                    radius: 8
                                    border.width: 3
                                    border.color: Theme.primary
                                    visible: songCell.ListView.isCurrentItem && songs.activeFocus
                                }
                            }
                        }
                        Item {
                            width: 1
                            height: 24
                        }
                    }
                }
            }
        }
    }

    function playRow(row) {
        if (row < 0 || row >= tab.songList.count)
            return
        if (tab.songList.selectionMode)
            tab.songList.toggleRow(row)
        else
            tab.songList.play(row)
    }
}
