import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The play queue as a sheet: the entries in play order, the current one marked and brought
// into view; a tap plays an entry (the current one pauses or resumes), the cross takes an
// entry out of the queue, the header's mode button cycles the play mode and a tap on the title
// scrolls back to the top.
DialogSheet {
    id: sheet
    objectName: "queueSheet"
    showDragHandle: true

    PlayQueuePanelModel {
        id: queue
    }

    header: Item {
        width: parent ? parent.width : 0
        height: 44
        Row {
            id: titleRow
            objectName: "queueSheetTitle"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32 - modeButton.width
            spacing: 4
            Label {
                id: titleText
                text: qsTr("Play Queue")
                color: Theme.onSurface
                font.bold: true
                font.pixelSize: 18
                elide: Text.ElideRight
                width: Math.min(implicitWidth, parent.width - countText.width - 4)
            }
            Label {
                id: countText
                objectName: "queueCount"
                anchors.baseline: titleText.baseline
                text: "(" + queue.count + ")"
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
            }
            TapHandler {
                onTapped: scrollTop.start()
            }
        }
        AbstractButton {
            id: modeButton
            objectName: "queuePlayModeButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: modeRow.implicitWidth
            implicitHeight: 32
            onClicked: queue.switchPlayMode()
            contentItem: Row {
                id: modeRow
                spacing: 4
                IconAction {
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: false
                    iconSize: 18
                    iconColor: Theme.onSurface
                    iconSource: queue.playMode === 2 ? "../assets/icons/repeat_one.svg"
                        : queue.playMode === 1 ? "../assets/icons/shuffle.svg"
                        : "../assets/icons/repeat.svg"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: queue.playModeName
                    textFormat: Text.PlainText
                    color: Theme.onSurface
                }
            }
            background: null
        }
    }

    ListView {
        id: list
        objectName: "queueList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: queue
        bottomMargin: 8
        ScrollBar.vertical: ScrollBar {}
        NumberAnimation {
            id: scrollTop
            target: list
            property: "contentY"
            to: list.originY
            duration: 300
            easing.type: Easing.OutCubic
        }
        // The current entry is in view when the sheet opens.
        property bool placed: false
        function placeCurrent() {
            if (placed || count === 0 || height <= 0)
                return
            placed = true
            if (queue.currentIndex >= 0)
                positionViewAtIndex(queue.currentIndex, ListView.Contain)
        }
        onHeightChanged: Qt.callLater(placeCurrent)
        onCountChanged: Qt.callLater(placeCurrent)

        delegate: ItemDelegate {
            id: row
            required property int index
            required property string title
            required property string artists
            required property bool current
            required property string storeId
            required property bool addedByRoaming
            readonly property bool marked: current && queue.playing
            objectName: "queueRow_" + index
            width: ListView.view.width
            height: 48
            leftPadding: 16
            rightPadding: 8
            background: Rectangle {
                color: row.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)
                    : "transparent"
            }
            onClicked: queue.playEntry(index)
            contentItem: Row {
                spacing: 4
                PlayingIndicator {
                    objectName: "queuePlayingMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.current && queue.playing
                    width: visible ? 18 : 0
                    height: 18
                    color: Theme.primary
                    animated: !SongRowActions.powerSaveMode
                }
                // A song music roaming put into the queue, while it is not the one playing.
                Image {
                    objectName: "queueRoamingMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.marked && row.addedByRoaming
                    width: visible ? 12 : 0
                    height: 12
                    sourceSize: Qt.size(24, 24)
                    source: "../assets/icons/shuffle.svg"
                    opacity: 0.7
                }
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - removeButton.width - 8
                        - (row.marked ? 22 : row.addedByRoaming ? 16 : 0)
                    height: 24
                    MarqueeText {
                        anchors.fill: parent
                        visible: row.current
                        text: row.title + (row.artists.length > 0 ? " - " + row.artists : "")
                        color: Theme.primary
                        font.pixelSize: 16
                        mode: MarqueeController.Infinity
                        contentKey: row.storeId
                    }
                    Row {
                        visible: !row.current
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        Label {
                            id: rowTitle
                            objectName: "queueRowTitle"
                            anchors.baseline: rowArtists.baseline
                            text: row.title
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.pixelSize: 16
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width)
                        }
                        Label {
                            id: rowArtists
                            visible: row.artists.length > 0
                            text: " - " + row.artists
                            textFormat: Text.PlainText
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            width: Math.max(0, Math.min(implicitWidth, parent.width - rowTitle.width))
                        }
                    }
                }
                IconAction {
                    id: removeButton
                    objectName: "queueRemoveButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconSource: "../assets/icons/close.svg"
                    iconColor: Theme.onSurfaceVariant
                    iconSize: 18
                    Accessible.name: qsTr("Remove")
                    onClicked: queue.removeEntry(row.index)
                }
            }
        }
    }
}
