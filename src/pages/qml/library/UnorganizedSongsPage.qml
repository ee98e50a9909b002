import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The artist's songs that lie at another folder depth than most of its songs, each with its
// path: copy the path, play the song, open its details.
PageFrame {
    id: page
    objectName: "unorganizedSongsPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller

    title: qsTr("Unorganized Songs Detection")
    backgroundColor: Theme.surface

    UnorganizedSongsPageController {
        id: controller
        artist: page.arguments.artist || ({})
    }

    ListView {
        id: cards
        objectName: "unorganizedSongList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        clip: true
        header: Rectangle {
            objectName: "unorganizedTip"
            width: cards.width
            height: tip.implicitHeight + 20
            radius: 6
            color: Theme.warning
            Label {
                id: tip
                anchors.fill: parent
                anchors.margins: 10
                wrapMode: Text.Wrap
                color: Theme.onPrimary
                text: qsTr("After moving the song on the server, remember to manually synchronize the application data~")
            }
        }
        model: controller.songs
        delegate: Rectangle {
            id: card
            required property int index
            required property var modelData
            objectName: "unorganizedSongCard"
            width: cards.width
            height: cardColumn.implicitHeight + 20
            radius: 6
            color: Theme.surfaceVariant
            Column {
                id: cardColumn
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6
                Label {
                    width: parent.width
                    text: card.modelData.heading
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.bold: true
                    color: Theme.onSurface
                }
                Label {
                    visible: card.modelData.created.length > 0
                    text: "🕒 " + card.modelData.created
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                }
                Rectangle {
                    visible: card.modelData.path.length > 0
                    width: parent.width
                    height: pathText.implicitHeight + 12
                    radius: 4
                    color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
                    TextEdit {
                        id: pathText
                        objectName: "unorganizedSongPath"
                        x: 6
                        y: 6
                        width: parent.width - 12
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        textFormat: TextEdit.PlainText
                        text: card.modelData.path
                        color: Theme.onSurface
                    }
                }
                Item {
                    width: parent.width
                    height: 32
                    Row {
                        spacing: 4
                        ToolButton {
                            objectName: "unorganizedCopyButton"
                            visible: card.modelData.path.length > 0
                            text: "⧉"
                            onClicked: SharedActions.copyToClipboard(card.modelData.path)
                        }
                        ToolButton {
                            objectName: "unorganizedPlayButton"
                            text: "▶"
                            onClicked: controller.play(card.index)
                        }
                    }
                    ToolButton {
                        objectName: "unorganizedInfoButton"
                        anchors.right: parent.right
                        text: "ⓘ"
                        onClicked: controller.openInfo(card.index)
                    }
                }
            }
        }
        footer: Item {
            width: cards.width
            height: page.musicBarInset + 16
        }
    }
}
