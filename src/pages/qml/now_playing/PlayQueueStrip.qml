import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The play queue as a row of song cards on the TV now-playing page, in play order. Left and
// Right move between the cards (Left on the first one scrolls back to the start), Enter on a
// cover plays its entry (the current one pauses or resumes); Up and Down leave the strip
// through `keyPassed`. The card that last held the focus takes it again.
FocusScope {
    id: strip
    objectName: "playQueueStrip"
    property bool standalone: false
    property int selectedIndex: 0
    readonly property alias list: list
    signal keyPassed(int key)

    PlayQueuePanelModel {
        id: queue
    }

    function focusSelected() {
        if (list.count === 0)
            return
        strip.selectedIndex = Math.max(0, Math.min(strip.selectedIndex, list.count - 1))
        list.positionViewAtIndex(strip.selectedIndex, ListView.Contain)
        const card = list.itemAtIndex(strip.selectedIndex)
        if (card)
            card.forceActiveFocus()
    }
    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === strip)
            Qt.callLater(strip.focusSelected)
    }
    // The strip opens at the entry that plays.
    Component.onCompleted: {
        if (queue.currentIndex >= 0)
            strip.selectedIndex = queue.currentIndex
        Qt.callLater(() => list.positionViewAtIndex(strip.selectedIndex, ListView.Beginning))
    }
    function cardKey(key) {
        if (key === Qt.Key_Right) {
            if (strip.selectedIndex < list.count - 1) {
                strip.selectedIndex += 1
                strip.focusSelected()
            }
        } else if (key === Qt.Key_Left) {
            if (strip.selectedIndex <= 0) {
                list.positionViewAtBeginning()
            } else {
                strip.selectedIndex -= 1
                strip.focusSelected()
            }
        } else {
            strip.keyPassed(key)
        }
    }

    ListView {
        id: list
        objectName: "playQueueStripList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        orientation: ListView.Horizontal
        model: queue
        spacing: 8
        clip: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 200
        delegate: SongCard {
            id: card
            required property int index
            required property string title
            required property string artists
            required property string album
            required property string albumId
            required property int year
            required property string itemId
            required property string storeId
            required property string serverId
            required property string coverArtId
            objectName: "playQueueCard_" + index
            width: Math.max(120, list.height - 88)
            height: list.height
            item: ({
                "id": itemId, "title": title, "artists": artists, "album": album,
                "albumId": albumId, "year": year, "serverId": serverId, "coverArtId": coverArtId
            })
            selected: index === strip.selectedIndex
            standalone: strip.standalone
            tappable: true
            onActiveFocusChanged: {
                if (activeFocus)
                    strip.selectedIndex = index
            }
            onKeyPassed: key => strip.cardKey(key)
            onTapped: queue.playEntryAs(index, storeId === MusicBarModel.songKey)
        }
    }
}
