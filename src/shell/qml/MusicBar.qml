import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The mini player, 64 high: cover, the song's texts or the queue pager, the transport buttons,
// volume and time, favourite, play mode and the queue button, with the seek line along its
// bottom edge. Everything it shows comes from MusicBarModel; it keeps no playback state.
// `inShell`: laid over the desktop shell's page area (the transport buttons sit beside the
// texts, the background is a tint of the accent colour); otherwise the last row of the
// now-playing page (the transport group comes first, no background).
FocusScope {
    id: bar
    objectName: "musicBar"

    property bool inShell: true
    property bool hovered: false
    // The colour the host (CoverAccentBackground) animates; the seed colour when unset.
    property color accent: "#013c6b"
    readonly property bool dark: MusicBarModel.darkAppearance
    readonly property color textColor: dark ? "white" : "black"
    readonly property color secondaryColor: dark ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(0, 0, 0, 0.6)
    readonly property bool selectionShown: inShell && MusicBarModel.selectionBar !== undefined
        && MusicBarModel.selectionBar !== null

    implicitHeight: 64
    // The keyboard reaches the middle's texts and transport buttons as the pointer does: while
    // the focus is inside the middle, they replace the pager.
    readonly property bool keyboardInMiddle: within(Window.activeFocusItem, middle)
    readonly property bool middleOpen: hovered || keyboardInMiddle

    function within(item, root) {
        for (let i = item; i; i = i.parent) {
            if (i === root)
                return true
        }
        return false
    }

    // Minutes and seconds, each at least two digits (a 75-minute position reads 75:00).
    function formatTime(ms) {
        const total = Math.max(0, Math.floor((ms || 0) / 1000))
        const m = Math.floor(total / 60)
        const s = total % 60
        return (m < 10 ? "0" : "") + m + ":" + (s < 10 ? "0" : "") + s
    }

    Rectangle {
        objectName: "musicBarBackground"
        anchors.fill: parent
        visible: bar.inShell
        // A tint of the accent. Nothing blurs what lies behind it here, so it is nearly opaque:
        // at the 75 % meant for a blurred backdrop, the rows below read through the bar.
        color: Qt.hsla(bar.accent.hslHue, bar.accent.hslSaturation, bar.dark ? 0.1 : 0.9, 0.94)
    }
    // Clicks on the bar's empty parts do not reach the page below; a right click anywhere on
    // the bar that no control takes opens the bar's menu.
    MouseArea {
        objectName: "musicBarClickArea"
        anchors.fill: parent
        acceptedButtons: bar.inShell ? Qt.AllButtons : Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton && !bar.selectionShown)
                barMenu.popup(mouse.x, mouse.y)
        }
    }

    TransportController {
        id: barTransport
    }
    SleepTimerDialogController {
        id: sleepTimer
    }
    function openSleepTimer() {
        sleepTimer.open()
    }
    // The play items show the keys of the window's menu bar, which run the same actions.
    Menu {
        id: barMenu
        objectName: "musicBarMenu"
        ShortcutMenuItem {
            objectName: "musicBarMenu_playPause"
            text: qsTr("Play/Pause")
            hintSequence: "Space"
            enabled: MusicBarModel.hasSong
            onTriggered: barTransport.toggle()
        }
        ShortcutMenuItem {
            objectName: "musicBarMenu_previous"
            text: qsTr("Previous")
            hintSequence: "Ctrl+Left"
            enabled: MusicBarModel.hasSong
            onTriggered: MusicBarModel.previous()
        }
        ShortcutMenuItem {
            objectName: "musicBarMenu_next"
            text: qsTr("Next")
            hintSequence: "Ctrl+Right"
            enabled: MusicBarModel.hasSong
            onTriggered: MusicBarModel.next()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "musicBarMenu_songMenu"
            text: qsTr("Song actions")
            enabled: MusicBarModel.hasSong && !MusicBarModel.hasDirectUrl
            onTriggered: DialogHost.open("SongMenuPanel", {song: MusicBarModel.songKey})
        }
        MenuItem {
            objectName: "musicBarMenu_timer"
            text: qsTr("Timer")
            onTriggered: bar.openSleepTimer()
        }
        MenuItem {
            objectName: "musicBarMenu_speed"
            text: qsTr("Speed")
            enabled: MusicBarModel.hasSong
            onTriggered: DialogHost.open("SpeedDialog", {})
        }
        MenuSeparator {}
        ShortcutMenuItem {
            objectName: "musicBarMenu_favourite"
            text: MusicBarModel.starred ? qsTr("Remove from Favorites") : qsTr("Add to Favorites")
            hintSequence: "Ctrl+L"
            enabled: MusicBarModel.hasSong
            onTriggered: MusicBarModel.toggleFavourite()
        }
        ShortcutMenuItem {
            objectName: "musicBarMenu_queue"
            text: qsTr("Play queue")
            onTriggered: {
                if (MusicBarModel.canShowQueue())
                    DialogHost.open("qrc:/Tonvale/Shell/qml/QueueSheet.qml", {})
            }
        }
    }

    Loader {
        objectName: "selectionBarSlot"
        anchors.fill: parent
        active: bar.selectionShown
        opacity: bar.selectionShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        sourceComponent: bar.selectionShown ? MusicBarModel.selectionBar : null
    }

    RowLayout {
        id: controlRow
        objectName: "musicBarControls"
        anchors.fill: parent
        anchors.bottomMargin: 2
        anchors.leftMargin: 10
        spacing: 0
        opacity: bar.selectionShown ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        TransportRow {
            visible: !bar.inShell
            Layout.preferredWidth: 210
            Layout.fillHeight: true
            iconColor: bar.textColor
        }

        // The cover: a click (or Space/Return with the focus) opens or closes now playing.
        NowPlayingToggle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
        }
        Item {
            Layout.preferredWidth: 8
        }

        // The middle: the queue pager in the shell until the pointer is over it, else the texts.
        Item {
            id: middle
            objectName: "musicBarMiddle"
            Layout.fillWidth: true
            Layout.fillHeight: true
            activeFocusOnTab: true

            HoverHandler {
                id: middleHover
                onHoveredChanged: bar.hovered = hovered
            }
            TapHandler {
                onTapped: bar.hovered = true
            }

            QueueTitlePager {
                anchors.fill: parent
                visible: bar.inShell && !bar.middleOpen
                interactive: visible
                textColor: bar.textColor
            }

            RowLayout {
                anchors.fill: parent
                visible: !bar.inShell || bar.middleOpen
                spacing: 8

                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2

                    // The title row: opens the now-playing panel (or, when it is shown, closes
                    // it and opens the song's details).
                    Row {
                        width: parent.width
                        spacing: 4
                        Label {
                            id: titleLabel
                            objectName: "musicBarTitle"
                            text: MusicBarModel.title
                            textFormat: Text.PlainText
                            color: bar.textColor
                            font.bold: true
                            font.pixelSize: 15
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width - subtitleLabel.width)
                            activeFocusOnTab: true
                            font.underline: activeFocus
                            Keys.onSpacePressed: MusicBarModel.openTitle()
                            Keys.onReturnPressed: MusicBarModel.openTitle()
                            TapHandler {
                                onTapped: MusicBarModel.openTitle()
                            }
                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                        }
                        Label {
                            id: subtitleLabel
                            visible: MusicBarModel.subtitle.length > 0
                            text: "(" + MusicBarModel.subtitle + ")"
                            textFormat: Text.PlainText
                            color: bar.secondaryColor
                            font.pixelSize: 15
                            width: visible ? Math.min(implicitWidth, parent.width / 2) : 0
                            elide: Text.ElideRight
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 0
                        readonly property bool plain: MusicBarModel.artists.length === 0
                            && MusicBarModel.album.length === 0
                        Label {
                            objectName: "musicBarSecondLine"
                            visible: parent.plain
                            text: MusicBarModel.secondLine
                            textFormat: Text.PlainText
                            color: bar.secondaryColor
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            width: parent.width
                        }
                        LinkText {
                            objectName: "artistLink"
                            visible: !parent.plain && MusicBarModel.artists.length > 0
                            text: MusicBarModel.artists
                            textFormat: Text.PlainText
                            color: bar.secondaryColor
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width * 0.5)
                        }
                        Label {
                            visible: MusicBarModel.artists.length > 0 && MusicBarModel.album.length > 0
                            text: " - "
                            textFormat: Text.PlainText
                            color: bar.secondaryColor
                            font.pixelSize: 13
                        }
                        LinkText {
                            objectName: "albumLink"
                            visible: !parent.plain && MusicBarModel.album.length > 0
                            text: MusicBarModel.album
                            textFormat: Text.PlainText
                            color: bar.secondaryColor
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, parent.width * 0.45)
                        }
                    }
                }
                TransportRow {
                    visible: bar.inShell
                    Layout.preferredWidth: 170
                    Layout.fillHeight: true
                    iconColor: bar.textColor
                }
            }
        }

        // Volume above the time.
        Column {
            objectName: "musicBarTrailing"
            Layout.minimumWidth: 100
            Layout.rightMargin: 8
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            spacing: 2
            VolumeSlider {
                anchors.right: parent.right
                width: 110
                value: MusicBarModel.volume
                muted: MusicBarModel.muted
                color: bar.textColor
                onChanged: (v) => volumeState.changed(v)
                onChangeEnded: (v) => volumeState.changeEnded(v)
                onMuteToggled: (m) => MusicBarModel.setMuted(m)
                MusicBarVolume {
                    id: volumeState
                }
            }
            Label {
                objectName: "musicBarTime"
                anchors.right: parent.right
                text: volumeState.previewing ? volumeState.previewText
                    : bar.formatTime(MusicBarModel.position) + " / " + bar.formatTime(MusicBarModel.duration)
                    + " " + (MusicBarModel.timeStatus.length > 0 ? "(" + MusicBarModel.timeStatus + ")" : "")
                textFormat: Text.PlainText
                color: bar.secondaryColor
                font.pixelSize: 11
            }
        }
        BarButton {
            objectName: "favouriteButton"
            iconSize: 22
            iconColor: MusicBarModel.starred ? "#E53935" : bar.textColor
            iconSource: MusicBarModel.starred ? "../assets/icons/heart.svg" : "../assets/icons/heart_outline.svg"
            Accessible.name: qsTr("Favorite")
            onClicked: MusicBarModel.toggleFavourite()
        }
        BarButton {
            objectName: "playModeButton"
            iconSize: 22
            iconColor: bar.textColor
            iconSource: MusicBarModel.playMode === 2 ? "../assets/icons/repeat_one.svg"
                : MusicBarModel.playMode === 1 ? "../assets/icons/shuffle.svg"
                : "../assets/icons/repeat.svg"
            Accessible.name: qsTr("Play mode")
            onClicked: MusicBarModel.switchPlayMode()
        }
        BarButton {
            objectName: "queueButton"
            Layout.rightMargin: 10
            iconSize: 22
            iconColor: bar.textColor
            iconSource: "../assets/icons/queue.svg"
            Accessible.name: qsTr("Play queue")
            onClicked: {
                if (MusicBarModel.canShowQueue())
                    DialogHost.open("qrc:/Tonvale/Shell/qml/QueueSheet.qml", {})
            }
        }
    }

    // The seek line: a seek bar, or a plain line for radio streams and while the selection
    // bar is shown. Arrow keys seek by 5 seconds when it has the focus.
    Slider {
        id: seek
        objectName: "seekBar"
        visible: !bar.selectionShown && !MusicBarModel.hasDirectUrl
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 8
        padding: 0
        from: 0
        to: Math.max(1, MusicBarModel.duration)
        stepSize: 5000
        focusPolicy: Qt.StrongFocus
        activeFocusOnTab: true
        Binding on value {
            when: !seek.pressed
            value: MusicBarModel.position
        }
        onMoved: MusicBarModel.seek(value)
        background: Item {
            y: seek.height - 2
            width: seek.width
            height: 2
            Rectangle {
                anchors.fill: parent
                radius: 1
                color: Qt.rgba(bar.accent.r, bar.accent.g, bar.accent.b, 0.25)
            }
            Rectangle {
                width: seek.width * Math.min(1, MusicBarModel.buffered / Math.max(1, MusicBarModel.duration))
                height: 2
                radius: 1
                color: Qt.rgba(bar.accent.r, bar.accent.g, bar.accent.b, 0.45)
            }
            Rectangle {
                width: seek.visualPosition * seek.width
                height: 2
                radius: 1
                color: Qt.lighter(bar.accent, 1.8)
            }
        }
        handle: Rectangle {
            x: seek.visualPosition * (seek.width - width)
            y: seek.height - 2 - height / 2 + 1
            width: 8
            height: 8
            radius: 4
            color: Qt.lighter(bar.accent, 1.8)
            visible: seek.hovered || seek.pressed || seek.activeFocus
        }
    }
    Rectangle {
        objectName: "plainLine"
        visible: !seek.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 2
        color: Qt.rgba(bar.accent.r, bar.accent.g, bar.accent.b, 0.1)
    }
}
