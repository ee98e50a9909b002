import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The entry page of every setting: Transmission, Play, Music Library and More. The TV layout
// leaves out Music Library and shows its picture beside the list; in the TV main page's
// Settings tab (`inTab`) the tab header stands in for the title.
SettingsPageScaffold {
    id: page
    objectName: "settingsPage"
    property var route: ({})
    property var arguments: ({})
    property bool inTab: false
    title: inTab ? "" : qsTr("Settings")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_settings_decoration.png"
    tintDecoration: true
    decorationScale: 0.6

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    SettingsMainController {
        id: controller
    }

    function openSleepTimer() {
        if (!controller.sleepTimerRunning) {
            DialogHost.open("SleepTimerDialog", {"showToast": false})
            return
        }
        const request = DialogHost.open("ConfirmDialog", {
            "type": 1,
            "title": qsTr("Warning"),
            "message": qsTr("The timer is currently running, do you want to cancel it?"),
            "confirmText": qsTr("Yes"),
            "cancelText": qsTr("No")
        })
        request.finished.connect(result => {
            if (result === true)
                controller.cancelSleepTimer()
        })
    }

    // The lines page works on a controller of the current server that this page owns; the one
    // of an earlier visit goes when the next is made.
    property QtObject lines: null
    function openLines() {
        if (page.lines)
            page.lines.destroy()
        page.lines = linesComponent.createObject(page, { "serverId": controller.currentServerId })
        Router.push("/settings/libraries/hosts", page.lines)
    }

    Component {
        id: linesComponent
        ConnectionLinesController {}
    }

    SettingsSection {
        objectName: "transmissionSection"
        title: qsTr("Transmission")
        SettingsRow {
            objectName: "cacheWhenPlayingRow"
            label: qsTr("Cache When Playing")
            iconSource: page.icons + "download.svg"
            iconBackground: "#43A047"
            isSwitch: true
            switchOn: controller.saveWhenStreaming
            onToggled: on => controller.saveWhenStreaming = on
        }
        SettingsRow {
            objectName: "maxCacheSizeRow"
            visible: controller.saveWhenStreaming
            height: visible ? implicitHeight : 0
            label: qsTr("Max Cache Size")
            iconSource: page.icons + "folder.svg"
            iconBackground: "#FB8C00"
            ChoiceMenu {
                objectName: "cacheLimitMenu"
                width: 110
                options: controller.cacheLimitOptions
                value: controller.downloadLimit
                onChoiceChanged: value => controller.chooseDownloadLimit(value)
            }
        }
        SettingsRow {
            objectName: "onlineQualityRow"
            label: qsTr("Online Music Quality")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#1E88E5"
            arrow: true
            onClicked: Router.push("/settings/audio_quality")
        }
        SettingsRow {
            objectName: "autoDownloadRow"
            label: qsTr("Download When Launched")
            iconSource: page.icons + "download.svg"
            iconBackground: "#00897B"
            arrow: true
            onClicked: Router.push("/settings/transform/auto_download")
        }
    }

    SettingsSection {
        objectName: "playSection"
        title: qsTr("Play")
        SettingsRow {
            objectName: "loopPlaybackRow"
            label: qsTr("Loop Playback")
            iconSource: page.icons + "repeat.svg"
            iconBackground: "#8E24AA"
            isSwitch: true
            switchOn: controller.loopMode
            onToggled: on => controller.loopMode = on
        }
        SettingsRow {
            objectName: "playWhenLaunchedRow"
            label: qsTr("Play When Launched")
            iconSource: page.icons + "replay.svg"
            iconBackground: "#E53935"
            isSwitch: true
            switchOn: controller.autoPlayOnStart
            onToggled: on => controller.autoPlayOnStart = on
        }
        SettingsRow {
            objectName: "sleepTimerRow"
            label: qsTr("Sleep Timer")
            iconSource: page.icons + "update.svg"
            iconBackground: "#5E35B1"
            trailingText: controller.sleepTimerText
            arrow: true
            onClicked: page.openSleepTimer()
        }
        SettingsRow {
            objectName: "volumeRow"
            label: qsTr("Volume")
            iconSource: page.icons + "queue.svg"
            iconBackground: "#3949AB"
            arrow: true
            onClicked: Router.pushNamed("volumeSettings")
        }
        SettingsRow {
            objectName: "longAudioRow"
            label: qsTr("Long Audio")
            iconSource: page.icons + "forward_30.svg"
            iconBackground: "#6D4C41"
            arrow: true
            onClicked: Router.push("/settings/long_audio")
        }
    }

    SettingsSection {
        objectName: "musicLibrarySection"
        visible: !TvMode.active
        height: visible ? implicitHeight : 0
        title: qsTr("Music Library")
        SettingsRow {
            objectName: "libraryListRow"
            label: qsTr("Library List")
            iconSource: page.icons + "album.svg"
            iconBackground: "#F4511E"
            arrow: true
            onClicked: Router.pushNamed("libraryListSettings")
        }
        SettingsRow {
            objectName: "libraryRow"
            label: qsTr("Library")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#039BE5"
            arrow: true
            onClicked: Router.pushNamed("librarySettings", { "id": controller.currentServerId })
        }
        SettingsRow {
            objectName: "connectionRow"
            visible: controller.currentServerId.length > 0
            height: visible ? implicitHeight : 0
            label: qsTr("Connection")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#00ACC1"
            arrow: true
            onClicked: page.openLines()
        }
    }

    SettingsSection {
        objectName: "moreSection"
        title: qsTr("More")
        SettingsRow {
            objectName: "personalizationRow"
            label: qsTr("Personalization")
            iconSource: page.icons + "palette.svg"
            iconBackground: "#D81B60"
            arrow: true
            onClicked: Router.push("/settings/personalization")
        }
        SettingsRow {
            objectName: "gestureRow"
            label: qsTr("Enhanced Gestures")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#00897B"
            arrow: true
            onClicked: Router.push("/settings/gesture")
        }
        SettingsRow {
            objectName: "customApiRow"
            label: qsTr("Custom API")
            iconSource: page.icons + "gear.svg"
            iconBackground: "#546E7A"
            arrow: true
            onClicked: Router.push("/settings/custom_api")
        }
        SettingsRow {
            objectName: "storageRow"
            label: qsTr("Storage Management")
            iconSource: page.icons + "folder.svg"
            iconBackground: "#7CB342"
            arrow: true
            onClicked: Router.push("/settings/storage")
        }
        SettingsRow {
            objectName: "networkRow"
            label: qsTr("Network Settings")
            iconSource: page.icons + "radio.svg"
            iconBackground: "#1E88E5"
            arrow: true
            onClicked: Router.pushNamed("networkSettings")
        }
        SettingsRow {
            objectName: "helpRow"
            label: qsTr("Help")
            iconSource: page.icons + "person.svg"
            iconBackground: "#FDD835"
            arrow: true
            onClicked: Router.push("/settings/helps")
        }
        SettingsRow {
            objectName: "aboutRow"
            label: qsTr("About")
            iconSource: page.icons + "app_icon.svg"
            iconBackground: "#757575"
            arrow: true
            onClicked: Router.push("/settings/about")
        }
    }
}
