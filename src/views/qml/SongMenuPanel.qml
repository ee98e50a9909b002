import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// The action panel of one song, shown as a sheet through the dialog host: cover, title,
// rating (or the artists) and the favourite toggle; the action grid; the view row.
DialogSheet {
    id: root

    // A SongRecord value or the row key of a stored song.
    property var song
    property bool removable: false
    readonly property alias controller: panel
    readonly property string imageRoot: "qrc:/Tonvale/Views/assets/icons/"

    showDragHandle: true

    SongMenuPanelController {
        id: panel
        song: root.song
        removable: root.removable
    }

    Column {
        width: parent ? parent.width : 360
        spacing: 0

        Item {
            width: 1
            height: 4
        }
        Rectangle {
            width: parent.width
            height: 72
            radius: 8
            color: Theme.surfaceVariant
            Row {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 12
                CoverImageView {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 60
                    radius: 8
                    fillMode: Image.PreserveAspectFit
                    itemId: panel.itemId
                    coverArtId: panel.coverArtId
                    serverId: panel.serverId
                    title: panel.title
                    album: panel.album
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 60 - favouriteButton.width - 2 * parent.spacing
                    spacing: 4
                    Row {
                        width: parent.width
                        Text {
                            id: panelTitle
                            width: Math.min(implicitWidth, parent.width - panelSubtitle.width)
                            text: panel.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 16
                            color: Theme.onSurface
                        }
                        Text {
                            id: panelSubtitle
                            visible: panel.subtitle.length > 0
                            width: visible ? Math.min(implicitWidth, parent.width / 2) : 0
                            text: "(" + panel.subtitle + ")"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 16
                            color: Theme.onSurfaceVariant
                        }
                    }
                    Text {
                        visible: !panel.showRating
                        width: parent.width
                        text: panel.artistsAlbum
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.6)
                    }
                    RatingBar {
                        visible: panel.showRating
                        value: panel.stars
                        allowHalf: panel.halfStars
                        interactive: !panel.ratingBusy
                        onRated: (value) => panel.rate(value)
                    }
                }
                IconAction {
                    id: favouriteButton
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 24
                    iconSource: root.imageRoot + (panel.favourite ? "heart.svg" : "heart_outline.svg")
                    iconColor: panel.favourite ? "#F44336" : Theme.onSurface
                    onClicked: panel.toggleFavourite()
                }
            }
        }
        GridView {
            id: grid
            width: parent.width
            height: Math.ceil(count / 4) * cellHeight
            cellWidth: width / 4
            cellHeight: 72
            interactive: false
            model: panel
            delegate: AbstractButton {
                required property string key
                required property string label
                required property bool available
                required property string iconFile
                width: grid.cellWidth
                height: grid.cellHeight
                enabled: available
                opacity: available ? 1 : 0.4
                onClicked: panel.trigger(key)
                contentItem: Column {
                    spacing: 4
                    topPadding: 12
                    Rectangle {
                        objectName: "entryIcon"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 28
                        height: 28
                        radius: 14
                        color: Theme.secondaryContainer
                        IconImage {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            sourceSize: Qt.size(18, 18)
                            source: root.imageRoot + iconFile
                            color: Theme.onSecondaryContainer
                        }
                    }
                    Text {
                        width: grid.cellWidth
                        horizontalAlignment: Text.AlignHCenter
                        text: label
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Theme.onSurface
                    }
                }
                background: null
            }
        }
        Row {
            width: parent.width
            Repeater {
                model: [{ key: "artist", label: qsTr("Artist") }, { key: "album", label: qsTr("Album") },
                    { key: "info", label: qsTr("Info") }]
                AbstractButton {
                    required property var modelData
                    width: parent.width / 3
                    height: 44
                    onClicked: panel.trigger(modelData.key)
                    contentItem: Text {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.label
                        font.pixelSize: 14
                        color: Theme.primary
                    }
                    background: null
                }
            }
        }
    }
}
