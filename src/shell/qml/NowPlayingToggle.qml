import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The music bar's cover, which opens and closes now playing: the cover (the app icon without
// a song) with rounded corners; while the pointer is over it (or it has the keyboard focus) a
// chevron on a dark layer shows which way a tap moves the now-playing overlay.
Item {
    id: toggle
    objectName: "musicBarCover"

    function flip() {
        MusicBarModel.nowPlayingPanelShown = !MusicBarModel.nowPlayingPanelShown
    }

    implicitWidth: 44
    implicitHeight: 44
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: qsTranslate("MusicBar", "Now Playing")
    Keys.onSpacePressed: flip()
    Keys.onReturnPressed: flip()

    CoverImageView {
        anchors.fill: parent
        size: 44
        itemId: MusicBarModel.itemId
        coverArtId: MusicBarModel.coverArtId
        serverId: MusicBarModel.serverId
        title: MusicBarModel.title
        album: MusicBarModel.album
        artist: MusicBarModel.artists
        fillMode: Image.PreserveAspectFit
        visible: MusicBarModel.hasSong
    }
    Image {
        anchors.fill: parent
        visible: !MusicBarModel.hasSong
        source: "../assets/icons/app_icon.svg"
        sourceSize: Qt.size(88, 88)
    }
    Rectangle {
        objectName: "nowPlayingToggleChevron"
        anchors.fill: parent
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.38)
        visible: coverHover.hovered || toggle.activeFocus
        Image {
            anchors.centerIn: parent
            width: 28
            height: 28
            sourceSize: Qt.size(56, 56)
            opacity: 0.7
            source: MusicBarModel.nowPlayingPanelShown ? "../assets/icons/arrow_down.svg"
                : "../assets/icons/arrow_up.svg"
        }
    }
    HoverHandler {
        id: coverHover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: toggle.flip()
    }
}
