import QtQuick
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The lyric area of the now-playing views: the synced lyric panel with the "LRC" chip at its
// top right, which opens the choice of another lyric for the song.
Item {
    id: root
    objectName: "nowPlayingLyrics"

    // Told while the user picks a line (the page's tabs stop swiping meanwhile).
    signal picking(bool on)

    LyricView {
        id: lyrics
        anchors.fill: parent
        onWorkingChanged: root.picking(working)
    }
    LrcChip {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        visible: lyrics.controller.hasItem
        onTapped: lyrics.controller.openSwitchLyricsPage()
    }
}
