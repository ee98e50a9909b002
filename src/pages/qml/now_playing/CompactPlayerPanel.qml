import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The player area of the now-playing page, arranged for the window: a tab view (suggestions,
// the cover, the lyrics) and the controls column (song row, the current lyric line, the seek
// bar and the control row). Portrait stacks the tabs above the controls; landscape puts them
// side by side, with the cover above the controls in a large window when there is room.
Item {
    id: root
    objectName: "compactPlayerPanel"

    required property NowPlayingController controller
    readonly property bool landscape: CompactPlayerLayout.landscape(width, height)
    // The window's large form (the page decides it from the window, not from this panel).
    property bool large: controller.largeLayout
    readonly property real leftCover: landscape && large
        ? CompactPlayerLayout.leftCoverHeight(height) : 0
    // The pages of the tab view in use.
    readonly property var pageKeys: !large ? ["recommend", "songs", "lyrics"]
        : landscape ? ["recommend", "lyrics"] : ["recommend", "songsWithLyrics"]
    readonly property int tabIndex: large ? controller.twoTabIndex : controller.threeTabIndex
    readonly property bool lastTab: tabIndex === pageKeys.length - 1

    // Minutes and seconds, each at least two digits.
    function formatTime(ms) {
        const total = Math.max(0, Math.floor((ms || 0) / 1000))
        const m = Math.floor(total / 60)
        const s = total % 60
        return (m < 10 ? "0" : "") + m + ":" + (s < 10 ? "0" : "") + s
    }

    Component.onCompleted: Qt.callLater(controller.applyInitialTab)
    onTabIndexChanged: tabs.follow()

    Component {
        id: suggestionsPage
        SuggestionList {}
    }
    Component {
        id: coverPage
        DiscCoverView {
            image: root.controller.coverSource
            circle: root.controller.circleCover
            rotationState: root.controller.rotation
        }
    }
    Component {
        id: lyricsPage
        // The lyric page keeps 8 points at its sides in landscape and 16 in portrait.
        Item {
            NowPlayingLyrics {
                anchors.fill: parent
                anchors.leftMargin: root.landscape ? 8 : 16
                anchors.rightMargin: root.landscape ? 8 : 16
                onPicking: (on) => root.controller.lyricViewWorking(on)
            }
        }
    }
    Component {
        id: coverWithLyricsPage
        DiscCoverView {
            image: root.controller.coverSource
            circle: root.controller.circleCover
            rotationState: root.controller.rotation
            below: Component {
                Item {
                    implicitHeight: 300 + 24
                    NowPlayingLyrics {
                        anchors.fill: parent
                        anchors.topMargin: 24
                        onPicking: (on) => root.controller.lyricViewWorking(on)
                    }
                }
            }
        }
    }

    // The tab pages side by side, one in view; a swipe moves to the next one.
    ListView {
        id: tabs
        objectName: "nowPlayingTabs"
        x: root.landscape ? root.width / 2 : 0
        y: 0
        width: root.landscape ? root.width / 2 : root.width
        height: root.landscape ? root.height : Math.max(0, root.height - controls.implicitHeight)
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 250
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.controller.tabSwipeEnabled
        cacheBuffer: width * 3
        model: root.pageKeys
        // The controller holds the tab; the view follows it, and only a swipe of the user goes
        // back to it (not the view's own moves while its pages change).
        function follow() {
            if (currentIndex !== root.tabIndex)
                currentIndex = root.tabIndex
        }
        Component.onCompleted: follow()
        onCountChanged: follow()
        property bool swiped: false
        onDraggingChanged: if (dragging) swiped = true
        onMovementEnded: {
            if (!swiped)
                return
            swiped = false
            if (root.large)
                root.controller.twoTabIndex = currentIndex
            else
                root.controller.threeTabIndex = currentIndex
        }
        delegate: Loader {
            required property string modelData
            objectName: "nowPlayingTab_" + modelData
            width: tabs.width
            height: tabs.height
            sourceComponent: modelData === "recommend" ? suggestionsPage
                : modelData === "songs" ? coverPage
                : modelData === "songsWithLyrics" ? coverWithLyricsPage
                : lyricsPage
        }
    }

    // The cover of a large landscape window, above the controls.
    Loader {
        objectName: "nowPlayingLeftCover"
        active: root.leftCover > 0
        x: 0
        y: 0
        width: root.width / 2
        height: root.leftCover
        sourceComponent: coverPage
    }

    ColumnLayout {
        id: controls
        objectName: "nowPlayingControls"
        // No limit in portrait; the left half's height (less the cover) in landscape.
        readonly property real limit: root.landscape ? root.height - root.leftCover : -1
        x: 0
        width: root.landscape ? root.width / 2 : root.width
        y: root.landscape ? root.leftCover + Math.max(0, (limit - implicitHeight) / 2)
            : root.height - implicitHeight
        spacing: 0

        NowPlayingSongRow {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: CompactPlayerLayout.showsSongRow(controls.limit)
        }

        // The line sung now; it fades and folds away on the last tab and without a line.
        Item {
            id: lyricLine
            objectName: "nowPlayingLyricLine"
            readonly property bool shown: !root.lastTab && MusicBarModel.currentLyricLine.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: shown ? 40 : 0
            visible: CompactPlayerLayout.showsLyricLine(controls.limit)
            opacity: shown ? 1 : 0
            clip: true
            Behavior on opacity { NumberAnimation { duration: 300 } }
            Behavior on Layout.preferredHeight { NumberAnimation { duration: 300 } }
            MarqueeText {
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                text: MusicBarModel.currentLyricLine
                color: Theme.onSurface
                font.pixelSize: 16
                mode: MarqueeController.ToEnd
                contentKey: MusicBarModel.currentLyricLine
            }
        }

        Item {
            id: seekArea
            objectName: "nowPlayingSeekArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 5 + 20 + 18 + 5
            visible: CompactPlayerLayout.showsSeekBar(controls.limit)
            readonly property color faint: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                Theme.onSurface.b, 0.5)

            Slider {
                id: seek
                objectName: "nowPlayingSeekBar"
                x: 24
                y: 5
                width: parent.width - 48
                height: 20
                padding: 0
                from: 0
                to: Math.max(1, MusicBarModel.duration)
                // Radio streams cannot seek.
                enabled: !MusicBarModel.hasDirectUrl
                Binding on value {
                    when: !seek.pressed
                    value: MusicBarModel.position
                }
                onMoved: MusicBarModel.seek(value)
                background: Item {
                    y: (seek.height - 5) / 2
                    width: seek.width
                    height: 5
                    Rectangle {
                        anchors.fill: parent
                        radius: 2.5
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.2)
                    }
                    Rectangle {
                        width: seek.width * Math.min(1, MusicBarModel.buffered / Math.max(1, MusicBarModel.duration))
                        height: 5
                        radius: 2.5
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.35)
                    }
                    Rectangle {
                        width: seek.visualPosition * seek.width
                        height: 5
                        radius: 2.5
                        color: Theme.primary
                    }
                }
                handle: Rectangle {
                    x: seek.visualPosition * (seek.width - width)
                    y: (seek.height - height) / 2
                    width: 20
                    height: 20
                    radius: 10
                    color: Theme.primary
                    Rectangle {
                        anchors.centerIn: parent
                        width: 60
                        height: 60
                        radius: 30
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                        visible: seek.pressed
                    }
                }
            }
            Label {
                objectName: "nowPlayingPositionText"
                x: 24
                y: seek.y + seek.height
                text: root.formatTime(MusicBarModel.position)
                color: seekArea.faint
                font.pixelSize: 12
            }
            Label {
                objectName: "nowPlayingTotalText"
                x: parent.width - 24 - width
                y: seek.y + seek.height
                text: root.formatTime(MusicBarModel.duration)
                color: seekArea.faint
                font.pixelSize: 12
            }
            // Between the two times: the sleep timer's time left while it runs.
            Row {
                objectName: "nowPlayingStatusBadge"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                visible: MusicBarModel.timeStatus.length > 0
                spacing: 4
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    sourceSize: Qt.size(32, 32)
                    color: seekArea.faint
                    source: "qrc:/Tonvale/Views/assets/icons/timer.svg"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: MusicBarModel.timeStatus
                    textFormat: Text.PlainText
                    color: seekArea.faint
                    font.pixelSize: 14
                }
            }
        }

        PlayerControlRow {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
    }
}
