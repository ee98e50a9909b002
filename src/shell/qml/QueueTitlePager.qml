import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// One page per queue entry in play order; swiping to a later page plays the next song, to an
// earlier one the previous. The page of the current song shows its lyric lines while there
// are any.
ListView {
    id: pager
    objectName: "queueTitlePager"

    property bool small: false
    property color textColor: "white"
    property color secondaryColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.8)

    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    highlightRangeMode: ListView.StrictlyEnforceRange
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    model: MusicBarModel.queueTitles
    currentIndex: 0
    highlightMoveDuration: 0

    function syncToQueue() {
        const target = Math.min(MusicBarModel.queueIndex, count - 1)
        if (target >= 0 && currentIndex !== target) {
            currentIndex = target
            positionViewAtIndex(target, ListView.Beginning)
        }
    }
    onCountChanged: Qt.callLater(syncToQueue)
    Connections {
        target: MusicBarModel
        function onQueueChanged() { Qt.callLater(pager.syncToQueue) }
    }
    onMovementEnded: MusicBarModel.pageChanged(currentIndex)

    delegate: Item {
        id: page
        required property int index
        required property var modelData
        readonly property bool showsLyrics: index === MusicBarModel.queueIndex && MusicBarModel.hasLyrics
        width: pager.width
        height: pager.height

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 2

            MarqueeText {
                objectName: "pagerTopLine"
                width: parent.width
                height: pager.small ? 16 : 20
                visible: !page.showsLyrics || MusicBarModel.lyricTopBold
                text: page.showsLyrics ? MusicBarModel.lyricTop
                    : page.modelData.title + (page.modelData.subtitle ? " (" + page.modelData.subtitle + ")" : "")
                color: pager.textColor
                font.bold: true
                font.pixelSize: pager.small ? 13 : 15
                mode: MarqueeController.ToEnd
            }
            Label {
                visible: page.showsLyrics && !MusicBarModel.lyricTopBold
                width: parent.width
                text: MusicBarModel.lyricTop
                textFormat: Text.PlainText
                color: pager.secondaryColor
                font.pixelSize: pager.small ? 12 : 14
                elide: Text.ElideRight
            }
            Label {
                objectName: "pagerBottomLine"
                visible: !page.showsLyrics || MusicBarModel.lyricTopBold
                width: parent.width
                text: page.showsLyrics ? MusicBarModel.lyricBottom : page.modelData.second
                textFormat: Text.PlainText
                color: pager.secondaryColor
                font.pixelSize: pager.small ? 12 : 14
                elide: Text.ElideRight
            }
            MarqueeText {
                visible: page.showsLyrics && !MusicBarModel.lyricTopBold
                width: parent.width
                height: pager.small ? 16 : 20
                text: MusicBarModel.lyricBottom
                color: pager.textColor
                font.bold: true
                font.pixelSize: pager.small ? 13 : 15
                mode: MarqueeController.ToEnd
            }
        }
    }
}
