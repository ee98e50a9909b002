import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// Every shared view in one window, for the screenshots and the lifecycle checks.
Rectangle {
    id: gallery

    property alias menuRegion: region
    property alias marquee: marquee
    property alias search: search

    width: 1000
    height: 600
    color: Theme.surface

    Column {
        x: 24
        y: 24
        width: 460
        spacing: 16

        Label {
            text: "MarqueeText"
            color: Theme.onSurfaceVariant
        }
        Rectangle {
            width: 300
            height: 32
            color: Theme.surfaceVariant
            radius: 6
            MarqueeText {
                id: marquee
                anchors.fill: parent
                anchors.margins: 6
                text: "七里香 – 周杰伦 · a title far too long for its box, so it scrolls"
                color: Theme.onSurface
                font.pixelSize: 16
                startDelay: 0
                baseDuration: 10000
            }
        }
        Row {
            spacing: 16
            CoverImageView {
                size: 60
                radius: 8
                placeholder: Component {
                    Label {
                        text: "♪"
                        font.pixelSize: 28
                        color: "#757575"
                    }
                }
            }
            CoverImageView {
                size: 48
                radius: 24
                placeholderColor: Theme.primaryContainer
            }
            LoadingPlaceholderBox {
                width: 48
                height: 48
                radius: 8
            }
            SettingsTileIcon {
                anchors.verticalCenter: parent.verticalCenter
                iconSource: "qrc:/Tonvale/Views/assets/icons/play.svg"
                backgroundColor: "#3F51B5"
            }
        }
        VolumeSlider {
            value: 0.7
        }
        Row {
            spacing: 16
            TransportControls {
                iconColor: Theme.onSurface
            }
            OutputDeviceButton {
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        SearchField {
            id: search
            width: 360
        }
        PageDots {
            count: 5
            position: 1.5
            activeColor: Theme.primary
            inactiveColor: Theme.outlineVariant
        }
        Row {
            spacing: 16
            DashedBorderBox {
                Rectangle {
                    width: 76
                    height: 76
                    radius: 10
                    color: Theme.secondaryContainer
                }
            }
            ChoiceMenu {
                anchors.verticalCenter: parent.verticalCenter
                width: 160
                value: 1
                options: [{ value: 0, label: "Low" }, { value: 1, label: "High" }]
            }
        }
    }

    Column {
        x: 520
        y: 24
        width: 440
        spacing: 16

        ContextMenuRegion {
            id: region
            width: 200
            height: 40
            menuBuilder: function () {
                return ContextMenus.fromList([
                    { label: "Play next", key: "next" },
                    { label: "Add to queue", key: "queue" },
                    { label: "Delete", enabled: false },
                    { type: "separator" },
                    { type: "checkbox", label: "★★★★", checked: true },
                    { type: "submenu", label: "Add to playlist", entries: [{ label: "Favourites" }] }
                ]);
            }
            Button {
                text: "Song row (menu)"
                onClicked: region.open()
            }
        }
        Item {
            width: 1
            height: 260
        }
        EmptyStateView {}
    }
}
