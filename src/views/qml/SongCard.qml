import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// One song in the TV layout: a large cover with the title, the album and the artists under
// it, each a cell the arrow keys move through (on their release, as a remote sends them). Enter on the cover runs `tapped` (when the card
// has a tap action), on the title opens the song's information, on the album its song list,
// on the artists their page. A key that leaves the card (up from the top, down from the
// bottom, sideways from a card with a tap action) goes to `keyPassed`. Texts come from the
// server: plain text.
FocusScope {
    id: card
    // {title, album, albumId, year, artists, itemId, storeId, serverId, coverArtId}
    property var item: ({})
    property bool selected: false
    // The card is not inside the TV main page (its page closes before an artist opens).
    property bool standalone: false
    // Whether the cover runs `tapped` (and takes a cell of its own).
    property bool tappable: false
    readonly property bool showsCurrent: !!card.item && !!card.item.storeId
        && card.item.storeId === MusicBarModel.songKey
    // The cell holding the focus (0 cover, 1 title, 2 album, 3 artists), -1 while none does.
    property int focusRow: -1
    // The side of the cover square, kept once it settles (changes of 10 or less are ignored).
    property real coverSide: 0
    signal keyPassed(int key)
    signal tapped()
    signal heightMeasured(real height)
    property int pendingKey: -1

    readonly property int topRow: tappable ? 0 : 1
    readonly property var cells: [coverCell, titleCell, albumCell, artistCell]

    SongCardActions {
        id: actions
    }
    TransportController {
        id: transport
    }

    function text(key) {
        return card.item && card.item[key] ? String(card.item[key]) : ""
    }
    function enter() {
        cells[card.tappable ? 0 : 3].forceActiveFocus()
    }
    onActiveFocusChanged: {
        // The focus coming in starts on the cover, or on the artists without a tap action.
        if (activeFocus)
            Qt.callLater(() => {
                if (card.activeFocus)
                    card.enter()
            })
        if (!activeFocus)
            card.focusRow = -1
    }
    Keys.onPressed: event => {
        if (!event.isAutoRepeat)
            card.pendingKey = event.key
        const confirm = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
            || event.key === Qt.Key_Select
        event.accepted = confirm
    }
    Keys.onReleased: event => {
        if (event.isAutoRepeat)
            return
        if (card.pendingKey !== event.key || card.focusRow < 0) {
            event.accepted = true
            return
        }
        card.pendingKey = -1
        event.accepted = true
        const key = event.key
        if (key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select) {
            card.choose(card.focusRow)
        } else if (key === Qt.Key_Up) {
            if (card.focusRow > card.topRow)
                card.cells[card.focusRow - 1].forceActiveFocus()
            else
                card.keyPassed(key)
        } else if (key === Qt.Key_Down) {
            if (card.focusRow < 3)
                card.cells[card.focusRow + 1].forceActiveFocus()
            else
                card.keyPassed(key)
        } else if (key === Qt.Key_Left || key === Qt.Key_Right) {
            if (card.tappable)
                card.keyPassed(key)
        } else {
            event.accepted = false
        }
    }
    function choose(row) {
        if (row === 0) {
            card.tapped()
        } else if (row === 1) {
            actions.openSongInfo(text("itemId"))
        } else if (row === 2) {
            actions.openAlbum(text("album"), text("albumId"), Number(card.item.year || 0))
        } else if (row === 3) {
            if (card.standalone && Router.canPop)
                Router.pop()
            actions.openArtists(text("itemId"))
        }
    }

    component Cell: FocusScope {
        id: cell
        required property int row
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (activeFocus)
                card.focusRow = cell.row
        }
    }
    component CellText: Label {
        required property Item cell
        width: parent.width
        leftPadding: 8
        rightPadding: 8
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: cell.activeFocus ? "black" : Qt.rgba(1, 1, 1, 0.7)
        background: Rectangle {
            radius: 6
            color: cell.activeFocus ? "white" : "transparent"
        }
    }

    Item {
        id: coverBox
        width: parent.width
        height: Math.max(0, parent.height - texts.height)
        readonly property real available: Math.min(width, height)
        onAvailableChanged: Qt.callLater(card.measure)
        Component.onCompleted: Qt.callLater(card.measure)
        Cell {
            id: coverCell
            objectName: "songCardCover"
            row: 0
            activeFocusOnTab: card.tappable
            enabled: card.tappable
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.coverSide
            height: card.coverSide
            visible: card.coverSide > 0
            readonly property bool marked: card.selected && activeFocus
            property real inset: marked ? 4 : 12
            Behavior on inset {
                NumberAnimation { duration: 200 }
            }
            Rectangle {
                id: coverFrame
                anchors.fill: parent
                anchors.margins: coverCell.inset
                radius: 12
                color: "#424242" // grey 800
                clip: true
                Image {
                    anchors.fill: parent
                    anchors.margins: parent.width * 0.15
                    visible: !cover.controller.source
                    source: "qrc:/Tonvale/Shell/assets/icons/app_icon.svg"
                    sourceSize: Qt.size(128, 128)
                    fillMode: Image.PreserveAspectFit
                    opacity: 0.35
                }
                CoverImageView {
                    id: cover
                    anchors.fill: parent
                    size: Math.max(1, coverFrame.width)
                    radius: 12
                    delayed: false
                    placeholderColor: "transparent"
                    itemId: card.text("itemId")
                    coverArtId: card.text("coverArtId")
                    serverId: card.text("serverId")
                }
                Rectangle {
                    anchors.fill: parent
                    visible: coverCell.marked
                    color: Qt.rgba(0, 0, 0, 0.4)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 96
                        height: 96
                        radius: 48
                        color: Qt.rgba(0, 0, 0, 0.4)
                        IconImage {
                            anchors.centerIn: parent
                            width: 64
                            height: 64
                            sourceSize: Qt.size(64, 64)
                            color: "white"
                            source: card.showsCurrent && transport.playing
                                ? "qrc:/Tonvale/Views/assets/icons/pause.svg"
                                : "qrc:/Tonvale/Views/assets/icons/play.svg"
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: card.tappable
                    onClicked: {
                        coverCell.forceActiveFocus()
                        card.tapped()
                    }
                }
            }
        }
    }
    function measure() {
        const side = coverBox.available
        if (Math.abs(side - card.coverSide) > 10 || (side <= 0 && card.coverSide > 0)) {
            card.coverSide = Math.max(0, side)
            card.heightMeasured(card.coverSide)
        }
    }

    Column {
        id: texts
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: card.coverSide > 0 ? Math.min(card.width, card.coverSide) : card.width
        spacing: 2
        Cell {
            id: titleCell
            objectName: "songCardTitle"
            row: 1
            width: parent.width
            height: 28
            CellText {
                cell: titleCell
                objectName: "songCardTitleText"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8 + (currentMark.visible ? 20 : 0)
                text: card.text("title").length > 0 ? card.text("title") : qsTr("Unknown")
                font.bold: true
                font.pixelSize: 16
                IconImage {
                    id: currentMark
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.showsCurrent && card.tappable
                    width: 16
                    height: 16
                    sourceSize: Qt.size(16, 16)
                    color: titleCell.activeFocus ? "black" : Qt.rgba(1, 1, 1, 0.6)
                    source: "qrc:/Tonvale/Views/assets/icons/equalizer.svg"
                }
            }
        }
        Cell {
            id: albumCell
            objectName: "songCardAlbum"
            row: 2
            width: parent.width
            height: 24
            CellText {
                cell: albumCell
                anchors.verticalCenter: parent.verticalCenter
                text: card.text("album")
                font.pixelSize: 14
            }
        }
        Cell {
            id: artistCell
            objectName: "songCardArtists"
            row: 3
            width: parent.width
            height: 24
            CellText {
                cell: artistCell
                anchors.verticalCenter: parent.verticalCenter
                text: card.text("artists")
                font.pixelSize: 14
            }
        }
    }
}
