import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// An artist's page: on the left the picture, name, rating, counts and biography; on the right
// the artist's albums, songs and similar artists. "More" holds the favourite mark, the
// metadata match and the unorganized-song tool.
PageFrame {
    id: page
    objectName: "artistInfoPage"
    property var route: ({})
    property var arguments: ({})
    readonly property var artist: page.arguments.extra || ({})
    readonly property alias songsTab: songsTab
    readonly property alias controller: controller

    title: qsTr("Artist")
    backgroundColor: Theme.surface

    toolbarActions: [
        Button {
            id: moreButton
            objectName: "artistMoreButton"
            // The TV layout shows the title without the menu.
            visible: !TvMode.active
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("More")
            onClicked: {
                const at = moreButton.mapToItem(page, 0, moreButton.height);
                moreMenu.popup(page, at.x, at.y);
            }
        }
    ]

    ArtistInfoController {
        id: controller
        artist: page.artist
        onMatchFinished: matched => page.matchFinished(matched)
    }
    signal matchFinished(bool matched)

    Menu {
        id: moreMenu
        objectName: "artistMoreMenu"
        MenuItem {
            objectName: "artistMenuTitle"
            enabled: false
            text: controller.name
        }
        MenuItem {
            objectName: "artistFavouriteItem"
            visible: controller.showFavourite
            height: visible ? implicitHeight : 0
            text: controller.starred ? qsTr("Remove from Favorites") : qsTr("Add to Favorites")
            icon.source: controller.starred ? "qrc:/Tonvale/Views/assets/icons/heart.svg"
                                            : "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
            onTriggered: controller.toggleFavourite()
        }
        MenuItem {
            objectName: "artistAutoMatchItem"
            visible: controller.showMatch
            height: visible ? implicitHeight : 0
            enabled: controller.metadataAgents.length > 0
            text: qsTr("Auto Match")
            onTriggered: agentDialog.open()
        }
        MenuItem {
            objectName: "artistUnorganizedItem"
            enabled: controller.hasUnorganized
            text: qsTr("Unorganized Songs Detection")
            onTriggered: controller.openUnorganized()
        }
    }

    Dialog {
        id: agentDialog
        objectName: "artistAgentDialog"
        title: qsTr("Auto Match")
        anchors.centerIn: parent
        modal: true
        width: 360
        standardButtons: Dialog.Cancel
        contentItem: ListView {
            implicitHeight: Math.min(contentHeight, 360)
            clip: true
            model: controller.metadataAgents
            delegate: ItemDelegate {
                required property var modelData
                objectName: "artistAgentOption"
                width: ListView.view.width
                text: modelData.name
                onClicked: {
                    agentDialog.close();
                    controller.startAutoMatch(modelData.identifier);
                }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        // The artist: picture, name, rating, counts and biography.
        Flickable {
            id: side
            objectName: "artistInfoSide"
            Layout.fillHeight: true
            Layout.preferredWidth: page.width * 2 / 5
            contentHeight: sideColumn.height + 70 + page.musicBarInset
            clip: true
            Column {
                id: sideColumn
                width: side.width
                spacing: 10
                topPadding: 16
                readonly property real pictureSize: Math.max(200, page.width / 5)
                CoverImageView {
                    id: picture
                    objectName: "artistInfoPicture"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(sideColumn.pictureSize, side.width - 32)
                    height: width
                    size: width
                    radius: width / 2
                    coverType: 1 // an artist
                    itemId: page.artist.itemId || ""
                    coverArtId: page.artist.itemId || ""
                    serverId: page.artist.serverId || ""
                    artist: controller.name
                    title: controller.name
                }
                TextEdit {
                    objectName: "artistInfoName"
                    width: parent.width - 32
                    x: 16
                    horizontalAlignment: Text.AlignHCenter
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.Wrap
                    text: controller.name
                    textFormat: TextEdit.PlainText
                    color: Theme.onSurface
                    font.bold: true
                    font.pixelSize: 20
                }
                RatingBar {
                    objectName: "artistRating"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: controller.showRating
                    starSize: 18
                    value: controller.ratingStars
                    allowHalf: controller.halfStars
                    interactive: !controller.busy
                    onRated: value => controller.rate(value)
                }
                Label {
                    objectName: "artistInfoCounts"
                    anchors.horizontalCenter: parent.horizontalCenter
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    text: controller.albumCount + " " + qsTr("Albums") + " | "
                          + controller.songCount + " " + qsTr("Songs")
                }
                TextEdit {
                    objectName: "artistBiography"
                    visible: controller.biography.length > 0
                    width: parent.width - 32
                    x: 16
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.Wrap
                    textFormat: TextEdit.PlainText
                    text: controller.biography
                    color: Theme.onSurface
                    font.pixelSize: 14
                }
            }
        }
        // The tabs.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 4
            TabBar {
                id: tabs
                objectName: "artistInfoTabs"
                Layout.leftMargin: 12
                TabButton {
                    objectName: "artistAlbumsTabButton"
                    text: qsTr("Albums")
                    width: implicitWidth + 24
                }
                TabButton {
                    objectName: "artistSongsTabButton"
                    text: qsTr("Songs")
                    width: implicitWidth + 24
                }
                TabButton {
                    objectName: "artistSimilarTabButton"
                    visible: controller.showSimilar
                    text: qsTr("Similar")
                    width: visible ? implicitWidth + 24 : 0
                }
            }
            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex
                ArtistAlbumsTab {
                    id: albumsTab
                    artistId: page.artist.itemId || ""
                    bottomInset: page.musicBarInset
                }
                ArtistSongsTab {
                    id: songsTab
                    artist: page.artist
                    bottomInset: page.musicBarInset
                }
                SimilarArtistsTab {
                    id: similarTab
                    artistId: controller.showSimilar ? (page.artist.itemId || "") : ""
                    bottomInset: page.musicBarInset
                }
            }
        }
    }
}
