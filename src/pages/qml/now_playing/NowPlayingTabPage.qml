import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The song that plays, in the TV layout: its card and its lyrics above a control panel
// (favourite and play mode; the seek bar; previous, play and pause, next, the sleep timer's
// status, and the buttons that put the similar songs or the play queue in the card's place).
// The arrow keys move through the panel's three rows; Up from its top row goes into the area
// above it. After a while without a key the page turns immersive: the panel slides away and
// a thin progress line shows the time; any key brings the panel back, on play and pause.
// It is the Playing tab of the TV main page (embedded) and the TV page of "/now_playing".
FocusScope {
    id: page
    objectName: "nowPlayingTabPage"
    property var route: ({})
    property var arguments: ({})
    property bool embedded: false
    property bool immersiveAllowed: true
    property real topInset: 0
    // How long the keys rest before the page turns immersive.
    property int idleInterval: 15000
    property bool immersive: false
    // 0 the song card and lyrics, 1 the similar songs, 2 the play queue.
    property int panel: 0
    property real panelHeight: 0
    // The panel's cell holding the focus, -1 while none does.
    property int focusRow: -1
    property int focusColumn: -1
    readonly property bool shownNow: page.visible && page.width > 0 && page.height > 0
    // Runs when the back key (or Up from the area above the panel) leaves an embedded page.
    signal back()

    readonly property alias idleTimer: idleTimer
    readonly property var grid: [[favouriteButton, modeButton], [seekBar],
        [previousButton, playButton, nextButton, similarButton, queueButton]]
    readonly property var areaScopes: [songArea, similarStrip, queueStripArea]

    PlayQueuePanelModel {
        id: queue
    }
    TransportController {
        id: transport
    }
    // The display stays awake while the page is in sight.
    KeepScreenAwake {
        active: page.shownNow
    }
    // Every key anywhere (a dialog's too) restarts the rest.
    TvKeyActivity {
        enabled: page.shownNow
        onKeyEvent: (key, pressed) => page.restartIdle()
    }
    Timer {
        id: idleTimer
        interval: page.idleInterval
        onTriggered: {
            if (page.panel !== 0 || !page.immersiveAllowed || !page.shownNow || DialogHost.isOpen)
                return
            playButton.forceActiveFocus()
            page.immersive = true
        }
    }
    function restartIdle() {
        idleTimer.stop()
        if (page.immersive && page.immersiveAllowed && !DialogHost.isOpen) {
            playButton.forceActiveFocus()
            page.immersive = false
        }
        if (page.shownNow)
            idleTimer.start()
    }
    onShownNowChanged: {
        if (shownNow)
            restartIdle()
        else
            idleTimer.stop()
    }
    onImmersiveAllowedChanged: {
        if (!immersiveAllowed && immersive)
            immersive = false
    }
    Component.onCompleted: {
        readCurrentItem()
        restartIdle()
    }
    // Gone, it clears the now-playing flag, so that the next queue can raise it again.
    Component.onDestruction: MusicBarModel.nowPlayingPanelShown = false

    // The current entry as its card shows it.
    property var currentItem: null
    function readCurrentItem() {
        const entry = queue.currentIndex >= 0 ? queue.entry(queue.currentIndex) : null
        // The card names a song by its id on the server.
        if (entry)
            entry.id = entry.itemId
        page.currentItem = entry
    }
    Connections {
        target: queue
        function onQueueChanged() { page.readCurrentItem() }
    }
    Connections {
        target: MusicBarModel
        function onSongChanged() { page.readCurrentItem() }
    }

    function rememberFocusedCell() {
        for (let r = 0; r < grid.length; ++r)
            for (let c = 0; c < grid[r].length; ++c)
                if (grid[r][c].activeFocus) {
                    page.focusRow = r
                    page.focusColumn = c
                    return
                }
        page.focusRow = -1
        page.focusColumn = -1
    }
    // A key a card or strip does not use: Up leaves the page (embedded), any other goes to the
    // panel's first cell.
    function childKey(key) {
        if (key === Qt.Key_Up) {
            if (page.embedded)
                page.back()
        } else {
            favouriteButton.forceActiveFocus()
        }
    }
    function togglePanel(value) {
        page.panel = page.panel === value ? 0 : value
    }

    // The focus coming in (from the tab header, or the page opening) lands on play and pause.
    onActiveFocusChanged: {
        if (activeFocus)
            Qt.callLater(() => {
                if (page.activeFocus)
                    playButton.forceActiveFocus()
            })
    }
    // The back key closes an open strip (its button takes the focus), else it leaves the page:
    // an embedded page runs `back`, the route's page goes back one page.
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            && (page.embedded || page.panel !== 0))
            event.accepted = true
    }
    Keys.onReleased: event => {
        if (event.key !== Qt.Key_Escape && event.key !== Qt.Key_Back)
            return
        if (page.panel !== 0) {
            event.accepted = true
            if (!event.isAutoRepeat) {
                const button = page.panel === 1 ? similarButton : queueButton
                page.panel = 0
                button.forceActiveFocus()
            }
        } else if (page.embedded) {
            event.accepted = true
            if (!event.isAutoRepeat)
                page.back()
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: !page.embedded
        color: "#161616"
    }

    component TvIconButton: TvButton {
        id: button
        required property int row
        required property int column
        padding: 8
        leftPadding: 12
        rightPadding: 12
        onActiveFocusChanged: Qt.callLater(page.rememberFocusedCell)
        contentItem: Row {
            spacing: button.iconSource.length > 0 && button.text.length > 0 ? 6 : 0
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.iconSource.length > 0
                width: button.iconSize
                height: button.iconSize
                sourceSize: Qt.size(button.iconSize, button.iconSize)
                source: button.iconSource
                color: button.contentColor
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.text.length > 0
                text: button.text
                font: button.font
                color: button.contentColor
            }
        }
    }

    Item {
        id: content
        objectName: "nowPlayingTabContent"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 1400)
        height: parent.height
        opacity: page.panelHeight > 0 ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }

        // The song card beside the lyrics.
        TvFocusArea {
            id: songArea
            objectName: "nowPlayingSongArea"
            anchors.fill: parent
            visible: page.panel === 0
            onEntered: card.forceActiveFocus()
            SongCard {
                id: card
                objectName: "nowPlayingSongCard"
                x: 32
                y: Math.max(0, page.topInset) + 16
                width: parent.width / 2 - 48
                height: Math.max(0, parent.height - y - Math.max(0, page.panelHeight - 20) - 16)
                item: page.currentItem
                selected: false
                standalone: !page.embedded
                onKeyPassed: key => page.childKey(key)
            }
            LyricView {
                objectName: "nowPlayingTabLyrics"
                showsMenu: false
                x: parent.width / 2
                width: parent.width / 2
                y: page.immersive ? 0 : Math.max(0, page.topInset - 8)
                height: parent.height - y
                    - (page.immersive ? 0 : Math.max(0, page.panelHeight - 48))
            }
        }
        SimilarSongsStrip {
            id: similarStrip
            anchors.fill: parent
            anchors.topMargin: Math.max(page.topInset, 16)
            anchors.bottomMargin: page.panelHeight
            visible: page.panel === 1
            standalone: !page.embedded
            onKeyPassed: key => page.childKey(key)
        }
        Loader {
            id: queueStripArea
            anchors.fill: parent
            anchors.topMargin: Math.max(page.topInset, 16)
            anchors.bottomMargin: page.panelHeight
            visible: page.panel === 2
            active: page.panel === 2
            sourceComponent: PlayQueueStrip {
                standalone: !page.embedded
                focus: true
                onKeyPassed: key => page.childKey(key)
            }
        }
    }

    // The progress line of the immersive page: the time over a thin bar.
    Item {
        id: progressLine
        objectName: "nowPlayingProgressLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: timeRow.height + 16 + 4
        opacity: page.immersive ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
        readonly property int positionSeconds: Math.floor(MusicBarModel.position / 1000)
        readonly property int totalSeconds: Math.floor(MusicBarModel.duration / 1000)
        Row {
            id: timeRow
            x: 32
            y: 8
            Label {
                objectName: "nowPlayingProgressTime"
                anchors.baseline: total.baseline
                text: seekBar.timeText(progressLine.positionSeconds) + "/"
                color: Qt.rgba(1, 1, 1, 0.24)
                font.pixelSize: 30
            }
            Label {
                id: total
                text: seekBar.timeText(progressLine.totalSeconds)
                color: Qt.rgba(1, 1, 1, 0.24)
                font.pixelSize: 18
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 4
            color: Qt.rgba(1, 1, 1, 0.24)
            Rectangle {
                height: parent.height
                width: progressLine.totalSeconds > 0
                    ? parent.width * progressLine.positionSeconds / progressLine.totalSeconds : 0
                color: MusicBarModel.accent.a > 0 ? MusicBarModel.accent : Theme.primary
                Behavior on width {
                    NumberAnimation { duration: 200 }
                }
            }
        }
    }

    // The control panel: it slides down out of sight while the page is immersive.
    TvFocusArea {
        id: controlPanel
        objectName: "nowPlayingControlPanel"
        focus: true
        anchors.left: parent.left
        anchors.right: parent.right
        height: controls.implicitHeight
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.immersive ? -height : 0
        Behavior on anchors.bottomMargin {
            NumberAnimation { duration: 200 }
        }
        onHeightChanged: page.panelHeight = height
        Component.onCompleted: page.panelHeight = height
        onEntered: playButton.forceActiveFocus()
        // Up from the top row goes into the area above; at the other edges the focus stays.
        onKeyReleased: event => {
            if (page.focusRow < 0)
                return
            const key = event.key
            if (key === Qt.Key_Up && page.focusRow === 0) {
                const area = page.areaScopes[page.panel]
                area.forceActiveFocus()
                event.accepted = true
            } else if ((key === Qt.Key_Down && page.focusRow === page.grid.length - 1)
                       || (key === Qt.Key_Left && page.focusColumn === 0)
                       || (key === Qt.Key_Right
                           && page.focusColumn === page.grid[page.focusRow].length - 1)) {
                event.accepted = true
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.4; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.54) }
            }
        }
        Column {
            id: controls
            width: parent.width
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 28
                spacing: 8
                TvIconButton {
                    id: favouriteButton
                    objectName: "tvFavouriteButton"
                    row: 0
                    column: 0
                    iconSource: MusicBarModel.starred ? "qrc:/Tonvale/Views/assets/icons/heart.svg"
                        : "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
                    Accessible.name: qsTr("Favorite")
                    KeyNavigation.right: modeButton
                    KeyNavigation.down: seekBar
                    onClicked: {
                        if (MusicBarModel.hasSong)
                            MusicBarModel.toggleFavourite()
                    }
                }
                TvIconButton {
                    id: modeButton
                    objectName: "tvPlayModeButton"
                    row: 0
                    column: 1
                    iconSource: queue.playMode === 2 ? "qrc:/Tonvale/Shell/assets/icons/repeat_one.svg"
                        : queue.playMode === 1 ? "qrc:/Tonvale/Shell/assets/icons/shuffle.svg"
                        : "qrc:/Tonvale/Shell/assets/icons/repeat.svg"
                    Accessible.name: queue.playModeName
                    KeyNavigation.left: favouriteButton
                    KeyNavigation.down: seekBar
                    onClicked: queue.switchPlayMode()
                }
            }
            TvSeekBar {
                id: seekBar
                width: parent.width
                KeyNavigation.up: modeButton
                KeyNavigation.down: playButton
                onFocusReported: Qt.callLater(page.rememberFocusedCell)
            }
            Item {
                width: parent.width
                height: bottomRow.height + 8
                Row {
                    id: bottomRow
                    x: 28
                    spacing: 8
                    TvIconButton {
                        id: previousButton
                        objectName: "tvPreviousButton"
                        row: 2
                        column: 0
                        iconSource: "qrc:/Tonvale/Views/assets/icons/previous.svg"
                        Accessible.name: qsTr("Previous")
                        KeyNavigation.right: playButton
                        KeyNavigation.up: seekBar
                        onClicked: transport.previous()
                    }
                    TvIconButton {
                        id: playButton
                        objectName: "tvPlayButton"
                        row: 2
                        column: 1
                        focus: true
                        iconSource: transport.playing ? "qrc:/Tonvale/Views/assets/icons/pause.svg"
                            : "qrc:/Tonvale/Views/assets/icons/play.svg"
                        Accessible.name: transport.playing ? qsTr("Pause") : qsTr("Play")
                        KeyNavigation.left: previousButton
                        KeyNavigation.right: nextButton
                        KeyNavigation.up: seekBar
                        onClicked: transport.toggle()
                    }
                    TvIconButton {
                        id: nextButton
                        objectName: "tvNextButton"
                        row: 2
                        column: 2
                        iconSource: "qrc:/Tonvale/Views/assets/icons/next.svg"
                        Accessible.name: qsTr("Next")
                        KeyNavigation.left: playButton
                        KeyNavigation.right: similarButton
                        KeyNavigation.up: seekBar
                        onClicked: transport.next()
                    }
                }
                // The sleep timer's remaining time, when one runs.
                Row {
                    objectName: "nowPlayingTabStatus"
                    anchors.left: bottomRow.right
                    anchors.right: sideButtons.left
                    anchors.verticalCenter: bottomRow.verticalCenter
                    visible: MusicBarModel.timeStatus.length > 0
                    Item {
                        width: Math.max(0, (parent.width - statusIcon.width - 4 - statusText.width) / 2)
                        height: 1
                    }
                    IconImage {
                        id: statusIcon
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        sourceSize: Qt.size(16, 16)
                        color: Qt.rgba(1, 1, 1, 0.54)
                        source: "qrc:/Tonvale/Views/assets/icons/timer.svg"
                    }
                    Item {
                        width: 4
                        height: 1
                    }
                    Label {
                        id: statusText
                        objectName: "nowPlayingTabStatusText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: MusicBarModel.timeStatus
                        color: Qt.rgba(1, 1, 1, 0.54)
                        font.pixelSize: 14
                    }
                }
                Row {
                    id: sideButtons
                    anchors.right: parent.right
                    anchors.rightMargin: 28
                    spacing: 8
                    TvIconButton {
                        id: similarButton
                        objectName: "tvSimilarSongsButton"
                        row: 2
                        column: 3
                        text: qsTr("Similar Songs")
                        selected: page.panel === 1
                        KeyNavigation.left: nextButton
                        KeyNavigation.right: queueButton
                        KeyNavigation.up: seekBar
                        onClicked: page.togglePanel(1)
                    }
                    TvIconButton {
                        id: queueButton
                        objectName: "tvPlayQueueButton"
                        row: 2
                        column: 4
                        text: qsTr("Play Queue")
                        selected: page.panel === 2
                        KeyNavigation.left: similarButton
                        KeyNavigation.up: seekBar
                        onClicked: page.togglePanel(2)
                    }
                }
            }
        }
    }
}
