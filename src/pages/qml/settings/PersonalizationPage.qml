import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// Theme, lyric and custom-content settings, the home page's suggestion kind, the control bar
// and the play switches. Every change is stored at once.
SettingsPageScaffold {
    id: page
    objectName: "personalizationPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Personalization")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_personalization_decoration.png"
    decorationMaxHeight: 280

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    PersonalizationController {
        id: controller
    }

    SettingsSection {
        objectName: "generalSection"
        title: qsTr("General")
        SettingsRow {
            objectName: "themeRow"
            label: qsTr("Theme")
            iconSource: page.icons + "palette.svg"
            iconBackground: "#D81B60"
            arrow: true
            onClicked: Router.push("/settings/theme")
        }
        SettingsRow {
            objectName: "lyricsRow"
            visible: !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Lyrics")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#8E24AA"
            arrow: true
            onClicked: Router.push("/settings/lyrics")
        }
        SettingsRow {
            objectName: "customContentRow"
            visible: !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Custom Content")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#00897B"
            arrow: true
            onClicked: Router.push("/settings/custom_content")
        }
    }

    SettingsSection {
        objectName: "homePageSection"
        title: qsTr("Home Page")
        SettingsRow {
            objectName: "homeSuggestionRow"
            enabled: controller.homeSuggestionEnabled
            label: qsTr("Recently and Frequently Played")
            iconSource: page.icons + "replay.svg"
            iconBackground: "#1E88E5"
            ChoiceMenu {
                objectName: "homeSuggestionMenu"
                width: 100
                enabled: controller.homeSuggestionEnabled
                options: controller.homeSuggestionTypes
                value: controller.homeSuggestionType
                onChoiceChanged: value => controller.chooseHomeSuggestionType(value)
            }
        }
    }

    SettingsSection {
        objectName: "controlBarSection"
        visible: !TvMode.active
        title: qsTr("Control Bar")
        SettingsRow {
            objectName: "showTitleRow"
            label: qsTr("Always Show Title")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#FB8C00"
            isSwitch: true
            switchOn: controller.showTitleInControlBar
            onToggled: on => controller.showTitleInControlBar = on
        }
    }

    SettingsSection {
        objectName: "playSection"
        title: qsTr("Play")
        SettingsRow {
            objectName: "autoOpenPlayingRow"
            label: qsTr("Auto Open Playing Page")
            iconSource: page.icons + "album.svg"
            iconBackground: "#43A047"
            isSwitch: true
            switchOn: controller.autoOpenPlayingPage
            onToggled: on => controller.autoOpenPlayingPage = on
        }
        SettingsRow {
            objectName: "musicRoamingRow"
            label: qsTr("Music Roaming")
            iconSource: page.icons + "shuffle.svg"
            iconBackground: "#5E35B1"
            isSwitch: true
            switchOn: controller.musicRoamingMode
            onToggled: on => controller.musicRoamingMode = on
        }
        SettingsRow {
            objectName: "keepScreenOnRow"
            label: qsTr("Auto Keep Screen On")
            iconSource: page.icons + "mini_window.svg"
            iconBackground: "#039BE5"
            isSwitch: true
            switchOn: controller.autoKeepScreenOn
            onToggled: on => controller.autoKeepScreenOn = on
        }
        SettingsRow {
            objectName: "doubleClickRow"
            label: qsTr("Double Click to Play")
            iconSource: page.icons + "queue.svg"
            iconBackground: "#E53935"
            isSwitch: true
            switchOn: controller.doubleClickToPlay
            onToggled: on => controller.doubleClickToPlay = on
        }
    }
}
