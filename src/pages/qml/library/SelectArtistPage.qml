import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The artists and album artists of a song or an album as two grids of round pictures; a tile
// opens that artist.
PageFrame {
    id: page
    objectName: "selectArtistPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property int columns: Math.max(1, Math.floor((width - 32) / 108))
    readonly property real tileWidth: Math.max(1, (width - 32 - (columns - 1) * 16) / columns)

    title: qsTr("Select Artist")
    backgroundColor: Theme.surface

    SelectArtistController {
        id: controller
        arguments: page.arguments
        Component.onCompleted: load()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: sections.height + page.musicBarInset
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: sections
            width: parent.width
            topPadding: 12
            spacing: 16
            Repeater {
                model: [
                    { name: "selectArtistArtists", heading: qsTr("Artist"), items: controller.artists, albumArtist: false },
                    { name: "selectArtistAlbumArtists", heading: qsTr("Album Artist"), items: controller.albumArtists, albumArtist: true }
                ]
                delegate: Column {
                    id: section
                    required property var modelData
                    objectName: modelData.name
                    visible: modelData.items.length > 0
                    width: sections.width
                    spacing: 8
                    Label {
                        x: 16
                        text: section.modelData.heading
                        color: Theme.onSurface
                        font.bold: true
                        font.pixelSize: 18
                    }
                    Flow {
                        x: 16
                        width: parent.width - 32
                        spacing: 16
                        Repeater {
                            model: section.modelData.items
                            delegate: CoverCard {
                                id: tile
                                required property var modelData
                                required property int index
                                objectName: "selectArtistTile"
                                size: page.tileWidth
                                radius: page.tileWidth / 2
                                centered: true
                                coverType: 1 // an artist
                                title: modelData.name
                                itemId: modelData.itemId
                                coverArtId: modelData.itemId
                                serverId: modelData.serverId
                                artist: modelData.name
                                placeholder: Component {
                                    Rectangle {
                                        color: "#BDBDBD"
                                        radius: width / 2
                                        Text {
                                            anchors.centerIn: parent
                                            text: tile.modelData.placeholder
                                            textFormat: Text.PlainText
                                            font.bold: true
                                            font.pixelSize: Math.max(12, page.tileWidth * 0.3)
                                            color: "white"
                                        }
                                    }
                                }
                                onTapped: controller.openArtist(section.modelData.albumArtist, index)
                            }
                        }
                    }
                }
            }
        }
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: controller.loading && controller.artists.length === 0 && controller.albumArtists.length === 0
        running: visible
    }
}
