import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// An artist's page: the artist's name and picture above the artist's songs.
PageFrame {
    id: page
    objectName: "artistInfoPage"
    property var route: ({})
    property var arguments: ({})
    readonly property var artist: page.arguments.extra || ({})
    readonly property alias songsTab: songsTab

    title: songsTab.controller.artistName.length > 0 ? songsTab.controller.artistName : qsTr("Artist")
    backgroundColor: Theme.surface

    Item {
        id: heading
        anchors.left: parent.left
        anchors.right: parent.right
        height: 88
        CoverImageView {
            id: picture
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 64
            size: 64
            radius: 32
            coverType: 1 // an artist
            itemId: page.artist.itemId || ""
            coverArtId: page.artist.itemId || ""
            serverId: page.artist.serverId || ""
            artist: page.artist.name || ""
            title: page.artist.name || ""
        }
        Label {
            objectName: "artistInfoName"
            anchors.left: picture.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: page.artist.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.onSurface
            font.bold: true
            font.pixelSize: 22
        }
    }
    TabBar {
        id: tabs
        objectName: "artistInfoTabs"
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.leftMargin: 12
        TabButton {
            objectName: "artistSongsTabButton"
            text: qsTr("Songs")
            width: implicitWidth + 24
        }
    }
    ArtistSongsTab {
        id: songsTab
        anchors.top: tabs.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        artist: page.artist
        bottomInset: page.musicBarInset
    }
}
