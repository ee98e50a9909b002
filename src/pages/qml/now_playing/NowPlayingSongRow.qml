import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The current song at the top of the player column: its title (a tap opens its details), the
// artist and album links, the local-copy mark, and favourite and more; a radio station gets
// the sleep timer and speed buttons instead. Titles and names come from the server: plain text.
Item {
    id: root
    objectName: "nowPlayingSongRow"

    readonly property alias controller: row
    readonly property color textColor: Theme.onSurface

    implicitHeight: 16 + 30 + 2 + 22 + 16

    NowPlayingSongRowController {
        id: row
    }
    SleepTimerDialogController {
        id: sleepTimer
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 8

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Item {
                id: titleLine
                objectName: "nowPlayingTitleLine"
                width: parent.width
                height: 30
                MarqueeText {
                    anchors.fill: parent
                    text: row.title + (row.subtitle.length > 0 ? " (" + row.subtitle + ")" : "")
                    color: root.textColor
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    mode: MarqueeController.Infinity
                    contentKey: row.title + row.subtitle
                }
                TapHandler {
                    onTapped: row.openCurrentSongInfo()
                }
            }

            Row {
                id: infoLine
                objectName: "nowPlayingInfoLine"
                width: parent.width
                height: 22
                spacing: 0
                IconImage {
                    objectName: "nowPlayingLocalMark"
                    color: root.textColor
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.localCopy
                    width: visible ? 16 + 4 : 0
                    height: 16
                    fillMode: Image.Pad
                    horizontalAlignment: Image.AlignLeft
                    sourceSize: Qt.size(16, 16)
                    source: "qrc:/Tonvale/Views/assets/icons/download_done.svg"
                    opacity: 0.4
                }
                LinkText {
                    id: artistLink
                    objectName: "nowPlayingArtistLink"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.showsLinks
                    text: row.artists
                    color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.7)
                    font.pixelSize: 16
                    width: Math.min(implicitWidth, infoLine.width * 0.5)
                    TapHandler {
                        onTapped: row.openCurrentArtist()
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.showsLinks
                    text: " - "
                    color: artistLink.color
                    font.pixelSize: 16
                }
                LinkText {
                    objectName: "nowPlayingAlbumLink"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.showsLinks
                    text: row.album
                    color: artistLink.color
                    font.pixelSize: 16
                    width: Math.max(0, Math.min(implicitWidth,
                        infoLine.width - artistLink.width - 30))
                    TapHandler {
                        onTapped: row.openCurrentAlbum()
                    }
                }
                Label {
                    objectName: "nowPlayingPlaceholder"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.showsLinks
                    text: row.placeholder
                    color: artistLink.color
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, infoLine.width)
                }
            }
        }

        IconAction {
            objectName: "nowPlayingFavouriteButton"
            visible: !row.radio
            iconSize: 24
            iconColor: row.starred ? "#e53935" : root.textColor
            iconSource: row.starred ? "qrc:/Tonvale/Views/assets/icons/heart.svg"
                : "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
            Accessible.name: qsTr("Favorite")
            onClicked: row.toggleCurrentFavourite()
        }
        IconAction {
            objectName: "nowPlayingMoreButton"
            visible: !row.radio
            iconSize: 24
            iconColor: root.textColor
            iconSource: "qrc:/Tonvale/Views/assets/icons/more.svg"
            Accessible.name: qsTr("More")
            onClicked: row.openCurrentSongActions()
        }
        IconAction {
            objectName: "nowPlayingTimerButton"
            visible: row.radio
            iconSize: 24
            iconColor: root.textColor
            iconSource: "qrc:/Tonvale/Views/assets/icons/timer.svg"
            Accessible.name: qsTr("Timer")
            onClicked: sleepTimer.open()
        }
        IconAction {
            objectName: "nowPlayingSpeedButton"
            visible: row.radio
            iconSize: 24
            iconColor: root.textColor
            iconSource: "qrc:/Tonvale/Views/assets/icons/speed.svg"
            Accessible.name: qsTr("Speed")
            onClicked: DialogHost.open("SpeedDialog", {})
        }
    }
}
