import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The desktop form of now playing: a layer over the whole window that slides up while the
// shell's now-playing flag is set and back down when it is cleared, reversing from where it
// is when the flag flips mid-way. Over the blurred cover: the top bar, the cover (or the
// suggestions) with the song buttons on the left, the lyrics on the right, the music bar below.
Item {
    id: overlay
    objectName: "nowPlayingOverlay"

    // 0 hidden below the window, 1 shown.
    property real shownValue: MusicBarModel.nowPlayingPanelShown ? 1 : 0
    // The content is made the first time the layer opens and lives on with it.
    property bool opened: MusicBarModel.nowPlayingPanelShown

    readonly property bool shown: shownValue > 0
    visible: shown
    clip: true

    Behavior on shownValue {
        NumberAnimation {
            duration: 200
            easing.type: Easing.OutCubic
        }
    }
    onShownChanged: if (shown) opened = true

    Rectangle {
        id: layer
        objectName: "nowPlayingOverlayLayer"
        width: overlay.width
        height: overlay.height
        y: (1 - overlay.shownValue) * overlay.height
        color: "black"
        // Nothing under the layer takes the pointer while it is there.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }
        Loader {
            objectName: "nowPlayingOverlayContent"
            anchors.fill: parent
            active: overlay.opened
            sourceComponent: content
        }
    }

    Component {
        id: content
        Item {
            id: body
            NowPlayingController {
                id: controller
                overlay: true
            }
            NowPlayingSongRowController {
                id: song
            }
            NowPlayingOverlayActions {
                id: actions
            }
            SleepTimerDialogController {
                id: sleepTimer
            }
            readonly property color faded: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                Theme.onSurface.b, 0.6)

            ImageSwitcher {
                anchors.fill: parent
                controller: controller.imageSwitcher
            }
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.45)
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                // The top bar: the window keeps its own title bar above, so the bar starts at
                // the left edge.
                RowLayout {
                    objectName: "nowPlayingTopBar"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    spacing: 8
                    IconAction {
                        objectName: "nowPlayingCloseButton"
                        iconSource: "qrc:/Tonvale/Shell/assets/icons/arrow_down.svg"
                        iconColor: hovered ? Theme.onSurface : body.faded
                        iconSize: 22
                        hoverEnabled: true
                        Accessible.name: qsTr("Close")
                        onClicked: MusicBarModel.nowPlayingPanelShown = false
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    OutputDeviceButton {}
                    IconAction {
                        objectName: "nowPlayingMiniWindowButton"
                        iconSource: "qrc:/Tonvale/Shell/assets/icons/mini_window.svg"
                        iconColor: Theme.onSurface
                        iconSize: 20
                        hoverEnabled: true
                        Accessible.name: "MiniWindow"
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        ToolTip.text: qsTr("Mini Window")
                        onClicked: WindowBloc.enterMiniWindow()
                    }
                }

                // The centre: two equal halves, at most 1400 × 800, centred.
                Item {
                    id: centre
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 64
                    Layout.rightMargin: 64
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10

                    Row {
                        anchors.centerIn: parent
                        width: Math.min(centre.width, 1400)
                        height: Math.min(centre.height, 800)

                        ColumnLayout {
                            id: leftHalf
                            objectName: "nowPlayingOverlayLeft"
                            width: parent.width / 2
                            height: parent.height - 64
                            spacing: 0

                            DiscCoverView {
                                objectName: "nowPlayingOverlayCover"
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                visible: controller.leftView === 0
                                image: controller.coverSource
                                circle: controller.circleCover
                                rotationState: controller.rotation
                            }
                            Loader {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Layout.leftMargin: 32
                                Layout.rightMargin: 32
                                Layout.topMargin: 16
                                Layout.bottomMargin: 16
                                active: controller.leftView === 1
                                visible: active
                                sourceComponent: SuggestionList {}
                            }

                            RowLayout {
                                objectName: "nowPlayingOverlayActions"
                                Layout.fillWidth: true
                                Layout.leftMargin: 32
                                Layout.rightMargin: 32
                                Layout.preferredHeight: 48

                                component ActionButton: IconAction {
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.fillWidth: true
                                    iconSize: 24
                                    iconColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                        Theme.onSurface.b, 0.6)
                                    opacity: enabled ? (pressed ? 0.4 : 1) : 0.4
                                }

                                ActionButton {
                                    objectName: "overlayAddToPlaylist"
                                    visible: !song.radio
                                    enabled: song.hasItem
                                    iconSource: "qrc:/Tonvale/Views/assets/icons/playlist_add.svg"
                                    Accessible.name: qsTr("Add to playlist")
                                    onClicked: actions.addToPlaylist()
                                }
                                ActionButton {
                                    objectName: "overlayDownload"
                                    visible: !song.radio
                                    enabled: song.hasItem
                                    iconSource: song.localCopy
                                        ? "qrc:/Tonvale/Views/assets/icons/download_done.svg"
                                        : "qrc:/Tonvale/Views/assets/icons/download.svg"
                                    Accessible.name: song.localCopy ? qsTr("Delete") : qsTr("Download")
                                    onClicked: actions.downloadOrDelete()
                                }
                                ActionButton {
                                    objectName: "overlaySuggestions"
                                    visible: !song.radio
                                    iconSource: "qrc:/Tonvale/Views/assets/icons/alien_outline.svg"
                                    Accessible.name: qsTranslate("NowPlayingTab", "Suggestion")
                                    onClicked: controller.leftView = 1 - controller.leftView
                                    background: Rectangle {
                                        anchors.centerIn: parent
                                        width: 40
                                        height: 40
                                        radius: 20
                                        color: Qt.rgba(1, 1, 1, 0.24)
                                        visible: controller.leftView === 1
                                    }
                                }
                                ActionButton {
                                    objectName: "overlayMore"
                                    visible: !song.radio
                                    iconSource: "qrc:/Tonvale/Views/assets/icons/more.svg"
                                    Accessible.name: qsTr("More")
                                    onClicked: actions.openSongMenu()
                                }
                                ActionButton {
                                    objectName: "overlayTimer"
                                    visible: song.radio
                                    iconSource: "qrc:/Tonvale/Views/assets/icons/timer.svg"
                                    Accessible.name: qsTr("Timer")
                                    onClicked: sleepTimer.open()
                                }
                                ActionButton {
                                    objectName: "overlaySpeed"
                                    visible: song.radio
                                    iconSource: "qrc:/Tonvale/Views/assets/icons/speed.svg"
                                    Accessible.name: qsTr("Speed")
                                    onClicked: DialogHost.open("SpeedDialog", {})
                                }
                            }
                        }

                        NowPlayingLyrics {
                            objectName: "nowPlayingOverlayLyrics"
                            width: parent.width / 2
                            height: parent.height
                        }
                    }
                }

                CoverAccentBackground {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                    inShell: false
                }
            }
        }
    }
}
