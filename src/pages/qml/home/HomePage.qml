import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The home page: the recently added albums, the daily recommended songs, the recently and the
// frequently played songs or albums and random albums, one under the other, all from the app's
// home data. Refresh draws a new daily set and reloads every section; it is off while any
// section loads.
PageFrame {
    id: page
    objectName: "homePage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias sections: sections
    // How long the daily grid's height follows a change of its rows, in ms (0: it jumps).
    property int gridResizeDuration: 200

    title: qsTr("Suggestion")
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            objectName: "homeRefreshButton"
            flat: true
            enabled: controller.refreshEnabled
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            icon.source: "qrc:/Tonvale/Shell/assets/icons/replay.svg"
            icon.color: enabled ? Theme.primary : Theme.onSurfaceVariant
            text: qsTr("Refresh")
            onClicked: controller.refresh()
        }
    ]

    HomePageController {
        id: controller
    }

    // A section of cover cards in one horizontal row.
    component CardRow: Column {
        id: row
        property string title
        property HomeCardModel cards
        signal cardTapped(int index)
        width: parent ? parent.width : 0
        spacing: 8
        Text {
            x: 16
            width: row.width - 32
            text: row.title
            font.bold: true
            font.pixelSize: 18
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        ListView {
            id: cardList
            objectName: "homeCardRow"
            x: 16
            width: row.width - 16
            height: 170
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            model: row.cards
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar {
                policy: cardList.contentWidth > cardList.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }
            delegate: Item {
                id: card
                required property int index
                required property string title
                required property string subtitle
                required property string coverArtId
                required property int kind
                required property string itemId
                required property string serverId
                required property string album
                required property string artist
                objectName: "homeCard"
                width: 120
                height: cardList.height
                CoverCard {
                    size: 120
                    title: card.title
                    subtitle: card.subtitle
                    coverArtId: card.coverArtId
                    coverType: card.kind
                    itemId: card.itemId
                    serverId: card.serverId
                    album: card.album
                    artist: card.artist
                    onTapped: row.cardTapped(card.index)
                }
            }
        }
    }

    Flickable {
        id: sections
        objectName: "homeSections"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: sections.width
            spacing: 16
            topPadding: 8

            // Recently Added: the whole section gives way to "No Data" without albums.
            CardRow {
                objectName: "recentAddedSection"
                visible: controller.recentAdded.count > 0
                title: qsTr("Recently Added")
                cards: controller.recentAdded
                onCardTapped: index => controller.openAlbum(controller.recentAdded, index)
            }
            Item {
                objectName: "recentAddedEmpty"
                visible: controller.recentAdded.count === 0
                width: column.width
                height: 120
                Text {
                    anchors.centerIn: parent
                    text: qsTr("No Data")
                    font.pixelSize: 14
                    color: Theme.onSurfaceVariant
                }
            }

            Column {
                id: daily
                objectName: "recommendSection"
                visible: controller.recommend.count > 0
                width: column.width
                spacing: 8
                readonly property real gridWidth: width - 32
                readonly property int columns: controller.recommendColumns(gridWidth)
                readonly property int shown: Math.min(columns * 3, controller.recommend.count)
                readonly property real cellWidth: (gridWidth - (columns - 1) * 16) / columns
                readonly property real cellHeight: 76.5

                Item {
                    x: 16
                    width: daily.gridWidth
                    height: dailyTitle.implicitHeight
                    Text {
                        id: dailyTitle
                        width: parent.width - moreLink.width - 8
                        text: qsTr("Daily Recommended")
                        font.bold: true
                        font.pixelSize: 18
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Text {
                        id: moreLink
                        objectName: "recommendMore"
                        anchors.right: parent.right
                        anchors.verticalCenter: dailyTitle.verticalCenter
                        text: qsTr("more")
                        font.pixelSize: 14
                        color: Theme.primary
                        TapHandler {
                            onTapped: controller.openMore()
                        }
                    }
                }
                Item {
                    id: gridBox
                    x: 16
                    width: daily.gridWidth
                    height: Math.ceil(daily.shown / daily.columns) * daily.cellHeight
                    clip: true
                    Behavior on height {
                        NumberAnimation {
                            duration: page.gridResizeDuration
                        }
                    }
                    Grid {
                        id: grid
                        objectName: "recommendGrid"
                        columns: daily.columns
                        columnSpacing: 16
                        Repeater {
                            model: controller.recommend
                            delegate: ContextMenuRegion {
                                id: cell
                                required property int index
                                required property string title
                                required property string detail
                                required property string coverArtId
                                required property string itemId
                                required property string serverId
                                required property string album
                                required property string artist
                                required property bool missing
                                objectName: "recommendCell"
                                visible: index < daily.shown
                                width: daily.cellWidth
                                height: daily.cellHeight
                                // A missing song has no menu.
                                menuBuilder: function () {
                                    return cell.missing ? null : controller.recommendMenu(cell.index);
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.topMargin: 4
                                    anchors.bottomMargin: 4
                                    radius: 6
                                    color: hover.hovered ? Theme.surfaceVariant : "transparent"
                                }
                                HoverHandler {
                                    id: hover
                                }
                                TapHandler {
                                    onTapped: controller.playRecommend(cell.index)
                                }
                                CoverImageView {
                                    id: cellCover
                                    x: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 50
                                    height: 50
                                    size: 50
                                    itemId: cell.itemId
                                    coverArtId: cell.coverArtId
                                    serverId: cell.serverId
                                    title: cell.title
                                    album: cell.album
                                    artist: cell.artist
                                    delayed: true
                                }
                                Column {
                                    anchors.left: cellCover.right
                                    anchors.leftMargin: 10
                                    anchors.right: cellIcon.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 2
                                    Text {
                                        width: parent.width
                                        text: cell.title
                                        textFormat: Text.PlainText
                                        maximumLineCount: 2
                                        wrapMode: Text.Wrap
                                        elide: Text.ElideRight
                                        font.pixelSize: 14
                                        color: cell.missing ? Theme.onSurfaceVariant : Theme.onSurface
                                    }
                                    Text {
                                        width: parent.width
                                        text: cell.detail
                                        textFormat: Text.PlainText
                                        maximumLineCount: 1
                                        elide: Text.ElideRight
                                        font.pixelSize: 12
                                        color: Theme.onSurfaceVariant
                                    }
                                }
                                IconImage {
                                    id: cellIcon
                                    anchors.right: parent.right
                                    anchors.rightMargin: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 16
                                    height: 16
                                    sourceSize: Qt.size(16, 16)
                                    source: "qrc:/Tonvale/Views/assets/icons/play.svg"
                                    color: Theme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }

            CardRow {
                objectName: "recentPlayedSection"
                visible: controller.recentPlayed.count > 0
                title: qsTr("Recently Played")
                cards: controller.recentPlayed
                onCardTapped: index => controller.recentPlayed.albums
                    ? controller.openAlbum(controller.recentPlayed, index)
                    : controller.playSong(controller.recentPlayed, index)
            }
            CardRow {
                objectName: "oftenPlayedSection"
                visible: controller.oftenPlayed.count > 0
                title: qsTr("Frequently Played")
                cards: controller.oftenPlayed
                onCardTapped: index => controller.oftenPlayed.albums
                    ? controller.openAlbum(controller.oftenPlayed, index)
                    : controller.playSong(controller.oftenPlayed, index)
            }
            CardRow {
                objectName: "randomAlbumsSection"
                visible: controller.randomAlbums.count > 0
                title: qsTr("Random Albums")
                cards: controller.randomAlbums
                onCardTapped: index => controller.openAlbum(controller.randomAlbums, index)
            }

            // The end of the list: idle, without error (the quote of the day when there is one).
            LoadMoreFooter {
                objectName: "homeFooter"
                width: column.width
                bottomInset: page.musicBarInset
            }
        }
    }
}
