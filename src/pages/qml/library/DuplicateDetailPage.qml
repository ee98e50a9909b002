import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The copies of one duplicated song: per copy what speaks for keeping it, the command that
// deletes its file with the part that differs between the copies marked, and its actions.
PageFrame {
    id: page
    objectName: "duplicateDetailPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias bloc: bloc
    readonly property string albumText: page.arguments.albumText || ""

    title: qsTr("Details")
    backgroundColor: Theme.surface

    DuplicateDetailBloc {
        id: bloc
        songIds: page.arguments.songIds || []
    }

    ListView {
        id: cards
        objectName: "duplicateDetailList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        clip: true
        header: Item {
            width: cards.width
            height: notice.height + 10
            Rectangle {
                id: notice
                objectName: "duplicateDetailNotice"
                width: parent.width
                height: noticeText.implicitHeight + 20
                radius: 6
                color: Theme.warning
                Label {
                    id: noticeText
                    x: 10
                    y: 10
                    width: parent.width - 20 - (albumInfo.visible ? albumInfo.width + 8 : 0)
                    wrapMode: Text.Wrap
                    color: Theme.onPrimary
                    text: qsTr("After deleting the song on the server, remember to manually synchronize the application data~")
                }
                Label {
                    id: albumInfo
                    objectName: "duplicateAlbumInfo"
                    visible: page.albumText.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "ⓘ"
                    color: Theme.onPrimary
                    font.pixelSize: 18
                    HoverHandler { id: albumHover }
                    ToolTip.visible: albumHover.hovered
                    ToolTip.text: page.albumText
                }
            }
        }
        model: bloc.items
        delegate: Rectangle {
            id: card
            required property int index
            required property var modelData
            objectName: "duplicateDetailCard"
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
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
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
                Repeater {
                    model: card.modelData.tags
                    delegate: Label {
                        required property string modelData
                        objectName: "duplicateTag"
                        text: "✓ " + modelData
                        textFormat: Text.PlainText
                        color: Theme.success
                    }
                }
                Rectangle {
                    visible: card.modelData.command.length > 0
                    width: parent.width
                    height: commandRow.implicitHeight + 12
                    radius: 4
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.outlineVariant
                    // Plain head and tail, the differing middle on a red ground.
                    Flow {
                        id: commandRow
                        objectName: "duplicateCommand"
                        x: 6
                        y: 6
                        width: parent.width - 12
                        Text {
                            text: card.modelData.head
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            width: Math.min(implicitWidth, commandRow.width)
                            font.family: "monospace"
                            color: Theme.onSurface
                        }
                        Rectangle {
                            visible: card.modelData.marked.length > 0
                            width: Math.min(markedText.implicitWidth, commandRow.width)
                            height: markedText.implicitHeight
                            color: Qt.rgba(1, 0, 0, 102 / 255)
                            Text {
                                id: markedText
                                objectName: "duplicateCommandMarked"
                                width: parent.width
                                text: card.modelData.marked
                                textFormat: Text.PlainText
                                wrapMode: Text.WrapAnywhere
                                font.family: "monospace"
                                color: Theme.onSurface
                            }
                        }
                        Text {
                            visible: card.modelData.tail.length > 0
                            text: card.modelData.tail
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            width: Math.min(implicitWidth, commandRow.width)
                            font.family: "monospace"
                            color: Theme.onSurface
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: 32
                    Row {
                        spacing: 4
                        ToolButton {
                            objectName: "duplicateCopyButton"
                            visible: card.modelData.command.length > 0
                            display: AbstractButton.IconOnly
                            icon.source: "qrc:/Tonvale/Views/assets/icons/copy.svg"
                            icon.color: card.modelData.copied ? Theme.primary : Theme.onSurface
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Copy")
                            onClicked: bloc.copyCommand(card.index)
                        }
                        ToolButton {
                            objectName: "duplicatePlayButton"
                            display: AbstractButton.IconOnly
                            icon.source: "qrc:/Tonvale/Views/assets/icons/play.svg"
                            icon.color: Theme.onSurface
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Play")
                            onClicked: bloc.play(card.index)
                        }
                        ToolButton {
                            objectName: "duplicateAddButton"
                            display: AbstractButton.IconOnly
                            icon.source: "qrc:/Tonvale/Views/assets/icons/playlist_add.svg"
                            icon.color: Theme.onSurface
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Add to Playlist")
                            onClicked: bloc.addToPlaylist(card.index)
                        }
                        ToolButton {
                            objectName: "duplicateDeleteButton"
                            visible: card.modelData.canDelete
                            display: AbstractButton.IconOnly
                            icon.source: "qrc:/Tonvale/Views/assets/icons/delete.svg"
                            icon.color: Theme.onSurface
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Delete")
                            onClicked: bloc.deleteCopy(card.index)
                        }
                        ToolButton {
                            objectName: "duplicateKeepButton"
                            visible: card.modelData.canDelete
                            text: "★"
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Keep this one, delete the others")
                            onClicked: bloc.keep(card.index)
                        }
                    }
                    ToolButton {
                        objectName: "duplicateInfoButton"
                        anchors.right: parent.right
                        text: "ⓘ"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Details")
                        onClicked: bloc.openInfo(card.index)
                    }
                }
            }
        }
        footer: LoadMoreFooter {
            width: cards.width
            status: bloc.footerStatus
            bottomInset: page.musicBarInset
        }
    }
}
