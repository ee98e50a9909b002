import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The playing song's similar songs as a row of song cards on the TV now-playing page. Left
// and Right move between the cards (Left on the first one scrolls back to the start), Enter
// on a cover plays its song in the queue; Up and Down leave the strip through `keyPassed`. A
// new list starts again at its first card.
FocusScope {
    id: strip
    objectName: "similarSongsStrip"
    property bool standalone: false
    property int selectedIndex: 0
    property real cardHeight: 0
    readonly property var songs: suggestions.allSimilarSongs
    signal keyPassed(int key)

    SuggestionListController {
        id: suggestions
    }
    // The keys of the list last shown: another list goes back to its start.
    property string shownKeys: ""
    onSongsChanged: {
        const keys = songs.map(song => song.key).join("\n")
        if (keys !== shownKeys) {
            shownKeys = keys
            selectedIndex = 0
            Qt.callLater(() => list.positionViewAtBeginning())
        }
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
        objectName: "similarSongsList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        orientation: ListView.Horizontal
        model: strip.songs
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: SongCard {
            required property int index
            required property var modelData
            objectName: "similarSongCard_" + index
            width: Math.max(120, list.height - 88)
            height: list.height
            item: modelData
            selected: index === strip.selectedIndex
            standalone: strip.standalone
            tappable: true
            onActiveFocusChanged: {
                if (activeFocus)
                    strip.selectedIndex = index
            }
            onMeasured: height => strip.cardHeight = height
            onKeyPassed: key => strip.cardKey(key)
            onTapped: suggestions.play("similarAll", index)
        }
    }
}
