import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The only view of the mini window: the cover (a double click brings the normal window back),
// the queue pager or, under the pointer, the transport buttons, the favourite heart and a
// close button that hides the window.
Rectangle {
    id: mini
    objectName: "miniWindowBar"
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        spacing: 6

        Item {
            objectName: "miniCover"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            CoverImageView {
                anchors.fill: parent
                size: 36
                radius: 4
                visible: MusicBarModel.hasSong
                itemId: MusicBarModel.itemId
                coverArtId: MusicBarModel.coverArtId
                serverId: MusicBarModel.serverId
                title: MusicBarModel.title
                album: MusicBarModel.album
                artist: MusicBarModel.artists
                fillMode: Image.PreserveAspectFit
            }
            Image {
                anchors.fill: parent
                visible: !MusicBarModel.hasSong
                source: "../assets/icons/app_icon.svg"
                sourceSize: Qt.size(72, 72)
            }
            TapHandler {
                onDoubleTapped: WindowBloc.restoreWindow()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            HoverHandler {
                id: middleHover
            }
            QueueTitlePager {
                anchors.fill: parent
                visible: !middleHover.hovered
                small: true
                textColor: Theme.onSurface
            }
            TransportControls {
                anchors.centerIn: parent
                visible: middleHover.hovered
                iconColor: Theme.onSurface
            }
        }
        BarButton {
            objectName: "miniFavourite"
            enabled: MusicBarModel.hasSong
            opacity: enabled ? 1 : 0.4
            iconSize: 18
            iconColor: "#E53935"
            iconSource: MusicBarModel.starred ? "../assets/icons/heart.svg" : "../assets/icons/heart_outline.svg"
            Accessible.name: qsTr("Favorite")
            onClicked: MusicBarModel.toggleFavourite()
        }
        BarButton {
            objectName: "miniClose"
            iconSize: 18
            iconColor: Theme.onSurface
            iconSource: "../assets/icons/close.svg"
            Accessible.name: qsTr("Close")
            onClicked: WindowBloc.closeWindow()
        }
    }
}
