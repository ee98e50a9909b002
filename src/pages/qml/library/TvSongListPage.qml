import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// One song list in the TV layout (all songs, an album, a playlist, a folder with its
// subfolders), worked with the arrow and confirm keys. As the page of "songs" it has a side
// panel with the cover, the album's artists and the two play buttons; embedded in the
// libraries tab the buttons stand in a header over the list. Arrow Right goes from the side
// panel into the list, Left back; Down from the header into the list, Up (embedded) back.
FocusScope {
    id: page
    objectName: "tvSongListPage"
    property var route: ({})
    property var arguments: ({})
    property bool embedded: false
    readonly property alias controller: controller
    readonly property var songList: controller.songList
    readonly property alias list: songs
    readonly property bool sidePanelShown: !embedded
    readonly property bool isFolder: controller.type === "folder"

    SongPageController {
        id: controller
        pageInfo: page.arguments.pageInfo || ({})
    }

    // Play All (mode all) and Shuffle Play (mode shuffle): the mode is stored for the kind,
    // then the whole list plays.
    function playWith(mode) {
        controller.switchPlayMode(mode)
        page.songList.play(-1)
    }
    // The area that takes the focus when the page does.
    function enterPage() {
        if (page.embedded)
            header.forceActiveFocus()
        else if (page.isFolder)
            listArea.forceActiveFocus()
        else
            sidePanel.forceActiveFocus()
    }
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === page)
            Qt.callLater(page.enterPage)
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
        visible: !page.embedded
        x: 24
        y: 16
        height: visible ? implicitHeight : 0
        text: controller.pageTitle
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 24
        font.bold: true
    }

    TvFocusArea {
        id: sidePanel
        objectName: "tvSongSidePanel"
        visible: page.sidePanelShown
        x: 24
        anchors.top: titleLabel.bottom
        anchors.topMargin: 16
        width: visible ? Math.max(page.width / 4, Math.min(page.height / 2, page.width / 3)) : 0
        height: column.height
        onEntered: (controller.shuffle ? shuffleSide : playSide).forceActiveFocus()
        onKeyReleased: event => {
            if (event.key === Qt.Key_Right) {
                listArea.forceActiveFocus()
                event.accepted = true
            }
        }
        Column {
            id: column
            width: parent.width
            spacing: 12
            CoverImageView {
                objectName: "tvSongCover"
                width: parent.width
                height: parent.width
                size: parent.width
                radius: 8
                delayed: false
                itemId: controller.coverItemId
                coverArtId: controller.coverArtId
                serverId: controller.coverServerId
                placeholder: Image {
                    source: "qrc:/Tonvale/Pages/assets/images/album_bg.png"
                    width: column.width
                    height: column.width
                    fillMode: Image.PreserveAspectCrop
                }
            }
            TvButton {
                id: artistButton
                objectName: "tvAlbumArtists"
                visible: controller.type === "album" && controller.albumArtists.length > 0
                width: Math.min(implicitWidth, parent.width)
                text: controller.albumArtists
                font.bold: true
                KeyNavigation.down: playSide
                onClicked: controller.openAlbumArtist()
            }
            Row {
                spacing: 12
                TvButton {
                    id: playSide
                    objectName: "tvPlayAll"
                    text: qsTr("Play All")
                    KeyNavigation.right: shuffleSide
                    KeyNavigation.up: artistButton.visible ? artistButton : null
                    onClicked: page.playWith(0)
                }
                TvButton {
                    id: shuffleSide
                    objectName: "tvShufflePlay"
                    text: qsTr("Shuffle Play")
                    KeyNavigation.left: playSide
                    KeyNavigation.up: artistButton.visible ? artistButton : null
                    onClicked: page.playWith(1)
                }
            }
        }
    }

    Item {
        id: body
        anchors.left: sidePanel.right
        anchors.leftMargin: sidePanel.visible ? 24 : 0
        anchors.right: parent.right
        anchors.rightMargin: page.embedded ? 0 : 24
        anchors.top: page.embedded ? parent.top : titleLabel.bottom
        anchors.bottom: parent.bottom

        TvFocusArea {
            id: header
            objectName: "tvSongHeader"
            visible: page.embedded
            width: parent.width
            height: visible ? 56 : 0
            onEntered: playHeader.forceActiveFocus()
            onKeyReleased: event => {
                if (event.key === Qt.Key_Down) {
                    listArea.forceActiveFocus()
                    event.accepted = true
                } else if (event.key === Qt.Key_Left && page.sidePanelShown) {
                    sidePanel.forceActiveFocus()
                    event.accepted = true
                }
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                TvButton {
                    id: playHeader
                    objectName: "tvPlayAll"
                    focus: true
                    text: qsTr("Play All")
                    KeyNavigation.right: shuffleHeader
                    onClicked: page.playWith(0)
                }
                TvButton {
                    id: shuffleHeader
                    objectName: "tvShufflePlay"
                    text: qsTr("Shuffle Play")
                    KeyNavigation.left: playHeader
                    onClicked: page.playWith(1)
                }
            }
        }

        TvFocusArea {
            id: listArea
            objectName: "tvSongListArea"
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            onEntered: {
                if (folders.count > 0)
                    folders.forceActiveFocus()
                else
                    songs.forceActiveFocus()
            }
            onKeyReleased: event => {
                if (event.key === Qt.Key_Up && page.embedded) {
                    header.forceActiveFocus()
                    event.accepted = true
                } else if (event.key === Qt.Key_Left && page.sidePanelShown) {
                    sidePanel.forceActiveFocus()
                    event.accepted = true
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Theme.surface
                opacity: 0.92
            }

            ListView {
                id: folders
            // The focus lands on a row: the first while none is current.
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                objectName: "tvFolderRows"
                width: parent.width
                height: Math.min(count * 52, parent.height / 2)
                clip: true
                model: controller.folders
                keyNavigationEnabled: true
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Down && currentIndex === count - 1 && songs.count > 0) {
                        songs.forceActiveFocus()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                               || event.key === Qt.Key_Select) {
                        event.accepted = true
                    }
                }
                Keys.onReleased: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Select) && !event.isAutoRepeat && currentItem) {
                        currentItem.clicked()
                        event.accepted = true
                    }
                }
                delegate: FolderRow {
                    required property var modelData
                    required property int index
                    objectName: "tvFolderRow"
                    width: folders.width
                    height: 52
                    folderId: modelData.id
                    folderName: modelData.name
                    opens: !page.songList.selectionMode
                    focusPolicy: Qt.NoFocus
                    activeFocusOnTab: false
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        radius: 8
                        border.width: 3
                        border.color: Theme.primary
                        visible: parent.ListView.isCurrentItem && folders.activeFocus
                    }
                }
            }

            ListView {
                id: songs
            // The focus lands on a row: the first while none is current.
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                objectName: "tvSongRows"
                anchors.top: folders.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                clip: true
                model: page.songList
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onAtYEndChanged: {
                    if (atYEnd && page.songList.count > 0)
                        page.songList.loadMore()
                }
                onCurrentIndexChanged: {
                    if (currentIndex >= count - 5 && page.songList.hasMore)
                        page.songList.loadMore()
                }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Up && currentIndex <= 0 && folders.count > 0) {
                        folders.forceActiveFocus()
                        event.accepted = true
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                               || event.key === Qt.Key_Select) {
                        event.accepted = true
                    }
                }
                Keys.onReleased: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                         || event.key === Qt.Key_Select) && !event.isAutoRepeat) {
                        event.accepted = true
                        page.playRow(currentIndex)
                    }
                }
                delegate: SongListTile {
                    objectName: "tvSongRow"
                    width: songs.width
                    list: page.songList
                    onTapped: row => {
                        songs.currentIndex = row
                        songs.forceActiveFocus()
                        page.playRow(row)
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        radius: 8
                        border.width: 3
                        border.color: Theme.primary
                        visible: parent.ListView.isCurrentItem && songs.activeFocus
                    }
                }
                footer: LoadMoreFooter {
                    width: songs.width
                    status: page.songList.status
                    onRetry: page.songList.loadMore()
                }
            }
        }
    }

    function playRow(row) {
        if (row < 0 || row >= page.songList.count)
            return
        if (page.songList.selectionMode)
            page.songList.toggleRow(row)
        else
            page.songList.play(row)
    }
}
