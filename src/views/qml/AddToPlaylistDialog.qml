import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// Adds the given songs to the favourites or to one of the user's playlists: the header with
// Create Playlist, one row per target, and the Skip Duplicate Songs switch.
Rectangle {
    id: dialog
    objectName: "addToPlaylistDialog"
    property var songIds: []
    property string placement: "centre"
    readonly property alias selector: selector

    implicitWidth: 360
    implicitHeight: Math.min(520, content.implicitHeight + 2 * 20)
    radius: 12
    color: Theme.surfaceVariant

    PlaylistSelector {
        id: selector
        songIds: dialog.songIds
    }
    Component.onCompleted: selector.load()

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing
            Label {
                Layout.fillWidth: true
                text: qsTr("Add")
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                elide: Text.ElideRight
            }
            Button {
                objectName: "createPlaylistButton"
                flat: true
                palette.windowText: Theme.primary
                palette.buttonText: Theme.primary
                text: qsTr("Create Playlist")
                onClicked: selector.createPlaylist()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: Math.min(360, targets.contentHeight)
            radius: Theme.radius
            color: Theme.surface
            clip: true

            ListView {
                id: targets
                objectName: "playlistTargets"
                anchors.fill: parent
                boundsBehavior: Flickable.StopAtBounds
                model: selector.playlists.length + 1
                delegate: ItemDelegate {
                    id: target
                    required property int index
                    readonly property bool favourites: index === 0
                    readonly property var entry: favourites ? null : selector.playlists[index - 1]
                    objectName: favourites ? "favouritesTarget" : "playlistTarget" + (index - 1)
                    width: ListView.view.width
                    height: 56
                    onClicked: favourites ? selector.addToFavourites()
                                          : selector.addToPlaylist(index - 1)
                    contentItem: RowLayout {
                        spacing: 12
                        Label {
                            text: target.favourites ? "\u2665" : "\u266B"
                            color: Theme.primary
                            font.pixelSize: 20
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "targetName"
                                Layout.fillWidth: true
                                text: target.favourites ? qsTr("Favorites")
                                                        : (target.entry ? target.entry.name : "")
                                textFormat: Text.PlainText
                                color: Theme.onSurface
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "targetCount"
                                text: qsTr("%n songs", "", target.favourites
                                           ? selector.favouritesCount
                                           : (target.entry ? target.entry.songCount : 0))
                                color: Theme.onSurfaceVariant
                                font.pixelSize: Theme.fontSizeSmall
                            }
                        }
                    }
                }
            }
        }

        CheckBox {
            id: skipDuplicates
            objectName: "skipDuplicatesCheck"
            Layout.fillWidth: true
            text: qsTr("Skip Duplicate Songs")
            // The theme's text colour: the style's own is dark on the dark sheet.
            palette.windowText: Theme.onSurface
            checked: selector.skipDuplicates
            onToggled: selector.skipDuplicates = checked
            // The box the song rows' selection draws, in the theme's colours, instead of the
            // style's white square.
            indicator: IconImage {
                objectName: "skipDuplicatesBox"
                x: skipDuplicates.leftPadding
                y: skipDuplicates.topPadding
                   + (skipDuplicates.availableHeight - height) / 2
                width: 22
                height: 22
                sourceSize: Qt.size(22, 22)
                source: "qrc:/Tonvale/Views/assets/icons/"
                        + (skipDuplicates.checked ? "checkbox_checked.svg" : "checkbox.svg")
                color: skipDuplicates.checked ? Theme.primary : Theme.onSurfaceVariant
            }
        }
    }
}
