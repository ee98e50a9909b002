import QtQuick
import Tonvale.Shell

// The shell of the TV layout: the pages fill the window (no sidebar, no music bar), and the
// page on top holds the keyboard focus. The back key (Escape, Back) that a page leaves
// unused goes back one page. The now-playing flag opens the TV now-playing page.
FocusScope {
    id: shell
    objectName: "tvShell"
    focus: true

    Rectangle {
        anchors.fill: parent
        color: "#161616"
    }
    PageStack {
        id: pages
        objectName: "tvPageStack"
        anchors.fill: parent
        forTv: true
        focus: true
        onCurrentItemChanged: {
            if (currentItem)
                Qt.callLater(() => {
                    if (pages.currentItem)
                        pages.currentItem.forceActiveFocus()
                })
        }
    }
    // A queue that starts with the now-playing flag raised (the setting that opens the
    // playing page) opens the TV now-playing page over the page that started it.
    Connections {
        target: MusicBarModel
        function onNowPlayingPanelShownChanged() {
            if (MusicBarModel.nowPlayingPanelShown && Router.location.indexOf("/now_playing") !== 0)
                Router.push("/now_playing")
        }
    }
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Escape || event.key === Qt.Key_Back) && Router.canPop) {
            Router.pop()
            event.accepted = true
        }
    }
}
