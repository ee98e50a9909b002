import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The card of one song in the TV layout: a large cover over the title, the album and the
// artists, each a cell the arrow keys move through (top to bottom: cover, title, album,
// artists). Enter on the cover runs `tapped`, on the title opens the song's information page,
// on the album its songs page, on the artists the artist's page (closing the card's own page
// first when `standalone`).
//
// `item` is the song as a map: id, title, album, albumId, year, artists (a list or a text),
// coverArtId, serverId. A card that is not `tappable` has no focusable cover: its focus starts
// on the last row and stays at its left and right edges. Keys are handled when they come up,
// and only when they went down in the same cell: Up on the top cell and Down on the last go to
// `keyPassed` (the focus leaves the card), as do Left and Right on a tappable card.
FocusScope {
    id: card
    objectName: "songCard"
    property var item: null
    property bool selected: false
    property bool standalone: false
    property bool tappable: false
    // The height the cover area had when last measured (0: not yet; nothing is drawn then).
    property real coverHeight: 0
    // The cell that holds the focus: its row (0 cover, 1 title, 2 album, 3 artists), or -1.
    property int focusRow: -1
    readonly property int focusColumn: focusRow >= 0 ? 0 : -1
    readonly property int topRow: tappable ? 0 : 1
    readonly property bool current: !!item && item.id === MusicBarModel.itemId
                                    && MusicBarModel.itemId.length > 0
    readonly property bool playing: current && MusicBarModel.playing
    readonly property string titleText: item && item.title ? item.title : qsTr("Unknown")
    readonly property string albumText: item && item.album ? item.album : ""
    readonly property string artistsText: {
        if (!item || !item.artists)
            return ""
        return typeof item.artists === "string" ? item.artists
                                                : Array.prototype.join.call(item.artists, "/")
    }
    readonly property var cells: [coverCell, titleCell, albumCell, artistsCell]
    property Item pressedCell: null
    signal keyPassed(int key)
    signal tapped()
    // The cover area's new height (after a change of more than 10).
    signal measured(real height)

    SongCardActions {
        id: actions
    }

    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    function cellAt(row) {
        return card.cells[row]
    }
    function run(row) {
        if (!card.item)
            return
        if (row === 0) {
            card.tapped()
        } else if (row === 1) {
            actions.openSongInfo(card.item.id || "")
        } else if (row === 2) {
            actions.openAlbum(card.item.albumId || "", card.albumText,
                              card.item.year ? card.item.year : 0)
        } else if (row === 3) {
            actions.openArtist(card.item.id || "", card.standalone)
        }
    }

    // The card's first cell takes the focus (the last row's without a cover to press).
    onActiveFocusChanged: {
        if (activeFocus && card.focusRow < 0)
            Qt.callLater(() => {
                if (card.activeFocus && card.focusRow < 0)
                    card.cellAt(card.tappable ? 0 : 3).forceActiveFocus()
            })
    }

    component Cell: FocusScope {
        id: cell
        required property int row
        readonly property bool focused: activeFocus
        activeFocusOnTab: row > 0 || card.tappable
        onActiveFocusChanged: {
            if (activeFocus)
                card.focusRow = cell.row
        }
        Keys.onPressed: event => {
            if (event.isAutoRepeat)
                return
            card.pressedCell = cell
            if (event.key === Qt.Key_Up && cell.row > card.topRow) {
                card.cellAt(cell.row - 1).forceActiveFocus()
                event.accepted = true
            } else if (event.key === Qt.Key_Down && cell.row < 3) {
                card.cellAt(cell.row + 1).forceActiveFocus()
                event.accepted = true
            } else if (card.isConfirmKey(event.key) || event.key === Qt.Key_Up
                       || event.key === Qt.Key_Down || event.key === Qt.Key_Left
                       || event.key === Qt.Key_Right) {
                event.accepted = true
            }
        }
        Keys.onReleased: event => {
            if (event.isAutoRepeat)
                return
            const pressedHere = card.pressedCell === cell
            card.pressedCell = null
            if (card.isConfirmKey(event.key)) {
                event.accepted = true
                if (pressedHere)
                    card.run(cell.row)
                return
            }
            const arrow = event.key === Qt.Key_Up || event.key === Qt.Key_Down
                || event.key === Qt.Key_Left || event.key === Qt.Key_Right
            if (!arrow)
                return
            event.accepted = true
            if (!pressedHere || card.focusRow !== cell.row)
                return
            if ((event.key === Qt.Key_Up && cell.row === card.topRow)
                    || (event.key === Qt.Key_Down && cell.row === 3)
                    || ((event.key === Qt.Key_Left || event.key === Qt.Key_Right)
                        && card.tappable))
                card.keyPassed(event.key)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Cell {
            id: coverCell
            objectName: "songCardCover"
            row: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            onHeightChanged: {
                if (Math.abs(height - card.coverHeight) > 10)
                    Qt.callLater(() => {
                        if (Math.abs(coverCell.height - card.coverHeight) > 10) {
                            card.coverHeight = coverCell.height
                            card.measured(card.coverHeight)
                        }
                    })
            }
            Rectangle {
                id: coverBox
                visible: card.coverHeight > 0
                property real inset: card.selected && coverCell.activeFocus ? 4 : 12
                readonly property real side: Math.max(0, Math.min(coverCell.width,
                                                                  coverCell.height) - 2 * inset)
                anchors.centerIn: parent
                width: side
                height: side
                radius: 12
                color: "#424242"
                Behavior on inset {
                    NumberAnimation { duration: 200 }
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: parent.width * 0.2
                    visible: !cover.controller.source
                    source: "qrc:/Tonvale/Shell/assets/icons/app_icon.svg"
                    sourceSize: Qt.size(256, 256)
                    fillMode: Image.PreserveAspectFit
                }
                CoverImageView {
                    id: cover
                    anchors.fill: parent
                    size: parent.width
                    radius: 12
                    delayed: false
                    placeholderColor: "transparent"
                    itemId: card.item ? card.item.id || "" : ""
                    coverArtId: card.item ? card.item.coverArtId || "" : ""
                    serverId: card.item ? card.item.serverId || "" : ""
                    title: card.item ? card.item.title || "" : ""
                    album: card.albumText
                    artist: card.artistsText
                }
                Rectangle {
                    objectName: card.playing ? "songCardPauseMark" : "songCardPlayMark"
                    anchors.fill: parent
                    radius: 12
                    visible: card.selected && coverCell.activeFocus
                    color: Qt.rgba(0, 0, 0, 0.4)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 96
                        height: 96
                        radius: 48
                        color: Qt.rgba(0, 0, 0, 0.4)
                        Image {
                            anchors.centerIn: parent
                            width: 64
                            height: 64
                            sourceSize: Qt.size(128, 128)
                            source: card.playing ? "qrc:/Tonvale/Views/assets/icons/pause.svg"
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

        Cell {
            id: titleCell
            objectName: "songCardTitle"
            row: 1
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: titleCell.activeFocus ? "white" : "transparent"
            }
            Row {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                spacing: 4
                Image {
                    visible: card.current && card.tappable
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    sourceSize: Qt.size(36, 36)
                    source: "qrc:/Tonvale/Views/assets/icons/equalizer.svg"
                    opacity: titleCell.activeFocus ? 1 : 0.6
                }
                Label {
                    id: titleLabel
                    width: Math.min(implicitWidth, titleCell.width - 40)
                    text: card.titleText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 16
                    font.bold: true
                    color: titleCell.activeFocus ? "black" : "white"
                }
            }
        }

        Cell {
            id: albumCell
            objectName: "songCardAlbum"
            row: 2
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: albumCell.activeFocus ? "white" : "transparent"
            }
            Label {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                text: card.albumText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                color: albumCell.activeFocus ? "black" : Qt.rgba(1, 1, 1, 0.7)
            }
        }

        Cell {
            id: artistsCell
            objectName: "songCardArtists"
            row: 3
            Layout.fillWidth: true
            Layout.preferredHeight: 28
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: artistsCell.activeFocus ? "white" : "transparent"
            }
            Label {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                text: card.artistsText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                color: artistsCell.activeFocus ? "black" : Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }
}
