import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// The cover tile of the home and library grids: the square cover, a rank badge (1 to 3), the
// title scrolling when it does not fit and up to two lines of subtitle. A grid builds many of
// them as it scrolls, so a tile holds only what it shows: the badge, the scrolling title and the
// subtitle are made only when there is one, and the parts are placed without a positioner.
Item {
    id: root

    property alias itemId: cover.itemId
    property alias coverArtId: cover.coverArtId
    property alias coverType: cover.coverType
    property alias serverId: cover.serverId
    property alias album: cover.album
    property alias artist: cover.artist
    // False while a grid holds the tile in its pool: no cover is loaded or kept for it.
    property alias coverActive: cover.active
    property string title: ""
    property string subtitle: ""
    property real size: 120
    property real radius: 5
    property bool centered: false
    property int rank: 0
    // Shown while no cover is there; none for the grey album square.
    property Component placeholder: null

    signal tapped()

    width: size
    implicitWidth: size
    height: subtitleText.visible ? subtitleText.y + subtitleText.height : titleBox.y + titleBox.height
    implicitHeight: height

    Item {
        width: root.size
        height: root.size
        CoverImageView {
            id: cover
            anchors.fill: parent
            size: root.size
            radius: root.radius
            fillMode: Image.PreserveAspectFit
            title: root.title
            placeholder: root.placeholder ? root.placeholder : albumSquare
        }
        Loader {
            active: root.rank >= 1 && root.rank <= 3
            x: parent.width - width + 4
            y: -4
            sourceComponent: Rectangle {
                width: Math.max(20, rankText.implicitWidth + 8)
                height: 20
                radius: 10
                color: Theme.error
                Text {
                    id: rankText
                    anchors.centerIn: parent
                    text: root.rank
                    font.pixelSize: 12
                    font.bold: true
                    color: Theme.onError
                }
            }
        }
        TapHandler {
            onTapped: root.tapped()
        }
    }
    Item {
        id: titleBox
        y: root.size + 4
        width: root.size
        height: 20
        // A title that fits is plain text; one that does not scrolls (MarqueeText, which the
        // tile then keeps for the titles after it).
        property bool scrolls: false
        Binding on scrolls {
            when: plainTitle.implicitWidth > plainTitle.width
            value: true
            restoreMode: Binding.RestoreNone
        }
        Text {
            id: plainTitle
            x: 4
            width: parent.width - 8
            height: 20
            visible: !marquee.active
            text: root.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14
            color: Theme.onSurface
        }
        Loader {
            id: marquee
            x: 4
            width: parent.width - 8
            height: 20
            active: titleBox.scrolls
            sourceComponent: MarqueeText {
                text: root.title
                font.bold: true
                font.pixelSize: 14
                color: Theme.onSurface
            }
        }
    }
    Text {
        id: subtitleText
        y: titleBox.y + titleBox.height + 4
        visible: root.subtitle.length > 0
        x: 4
        width: root.size - 8
        text: root.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 12
        horizontalAlignment: root.centered ? Text.AlignHCenter : Text.AlignLeft
        color: Theme.onSurfaceVariant
    }

    Component {
        id: albumSquare
        Rectangle {
            width: root.size
            height: root.size
            radius: root.radius
            color: "#9E9E9E"
            IconImage {
                anchors.centerIn: parent
                width: root.size * 0.6
                height: root.size * 0.6
                sourceSize: Qt.size(width, height)
                source: "qrc:/Tonvale/Views/assets/icons/album.svg"
                color: "white"
            }
        }
    }
}
