import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The lyric notification and its offset, short lyrics, and the status-bar lyric strip with
// its width. Every change is stored at once; the strip follows the switch and the slider.
SettingsPageScaffold {
    id: page
    objectName: "lyricSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Lyric Settings")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    LyricSettingsController {
        id: controller
    }

    SettingsSection {
        objectName: "notifySection"
        SettingsRow {
            objectName: "lyricsNotifyRow"
            label: qsTr("Lyrics Notify")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#8E24AA"
            isSwitch: true
            switchOn: controller.lyricsNotify
            onToggled: on => controller.lyricsNotify = on
        }
        SettingsRow {
            objectName: "ignoreShortLyricsRow"
            label: qsTr("Ignore Short Lyrics")
            iconSource: page.icons + "disabled.svg"
            iconBackground: "#E53935"
            isSwitch: true
            switchOn: controller.ignoreShortLyrics
            onToggled: on => controller.ignoreShortLyrics = on
        }
        SettingsRow {
            objectName: "notificationOffsetRow"
            visible: controller.lyricsNotify
            height: visible ? implicitHeight : 0
            label: qsTr("Lyrics Notification Offset")
            iconSource: page.icons + "update.svg"
            iconBackground: "#1E88E5"
            ChoiceMenu {
                objectName: "notificationOffsetMenu"
                width: 100
                options: controller.offsetOptions
                value: controller.notificationOffset
                onChoiceChanged: value => controller.chooseNotificationOffset(value)
            }
        }
    }

    SettingsSection {
        objectName: "statusBarSection"
        SettingsRow {
            objectName: "statusBarLyricRow"
            label: qsTr("Status Bar Lyric")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#00897B"
            isSwitch: true
            switchOn: controller.statusBarLyric
            onToggled: on => controller.statusBarLyric = on
        }
        SettingsRow {
            objectName: "statusBarWidthRow"
            label: qsTr("Status Bar Lyric Width")
            description: qsTr("Song control buttons will automatically appear when the mouse moves over the lyrics.")
            iconSource: page.icons + "queue.svg"
            iconBackground: "#FB8C00"
            trailingText: controller.statusBarWidth + " pt"
        }
        Slider {
            id: widthSlider
            objectName: "statusBarWidthSlider"
            x: 12
            width: parent.width - 24
            from: 150
            to: 300
            stepSize: 1
            enabled: controller.statusBarLyric
            value: controller.statusBarWidth
            onMoved: controller.moveStatusBarWidth(value)
            onPressedChanged: {
                if (!pressed)
                    controller.finishStatusBarWidth()
            }
        }
    }
}
