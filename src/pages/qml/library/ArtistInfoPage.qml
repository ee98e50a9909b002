import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// An artist's page: on the left the picture, name, rating, counts and biography; on the right
// the artist's albums, songs and similar artists. "More" holds the favourite mark, the
// metadata match and the duplicate-song and unorganized-song tools.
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
            objectName: "artistDuplicatesItem"
            enabled: controller.hasDuplicates
            text: qsTr("Duplicate Song Detection")
            onTriggered: controller.openDuplicates()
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
        // The artist: a header with picture, name, rating and counts that shrinks as the
        // biography below it scrolls.
        Item {
            id: sideArea
            Layout.fillHeight: true
            Layout.preferredWidth: page.width * 2 / 5
            clip: true
            readonly property real pictureSize: Math.max(200, page.width / 5)
            Flickable {
                id: side
                objectName: "artistInfoSide"
                anchors.fill: parent
                contentHeight: sideColumn.height + 70 + page.musicBarInset
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: sideColumn
                    width: side.width
                    spacing: 10
                    // Room for the header at its largest.
                    Item {
                        width: 1
                        height: header.maximumHeight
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
            CollapsingHeader {
                id: header
                objectName: "artistInfoHeader"
                flickable: side
                minimumHeight: 110
                // No rating row on the servers whose ratings are not shown.
                maximumHeight: controller.showRating ? 310 : 290
                color: Theme.surface
                clip: true
                content: Component {
                    Column {
                        id: headerColumn
                        readonly property real t: parent ? parent.expansion : 1
                        width: header.width
                        spacing: 6
                        topPadding: 8
                        CoverImageView {
                            id: picture
                            objectName: "artistInfoPicture"
                            anchors.horizontalCenter: parent.horizontalCenter
                            readonly property real full: Math.min(sideArea.pictureSize,
                                                                  header.width - 32, 200)
                            width: full * headerColumn.t
                            height: width
                            size: full
                            radius: width / 2
                            opacity: headerColumn.t
                            visible: width > 1
                            coverType: 1 // an artist
                            itemId: page.artist.itemId || ""
                            coverArtId: page.artist.itemId || ""
                            serverId: page.artist.serverId || ""
                            artist: page.controller.name
                            title: page.controller.name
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
                    }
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
