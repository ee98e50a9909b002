import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The theme type, the primary colour, the custom background, the cover style of the
// now-playing page, the lyric style, the settings icons and battery save. Every choice is
// stored and applied at once.
SettingsPageScaffold {
    id: page
    objectName: "themeSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Theme")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_theme_decoration.png"

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    ThemeSettingsController {
        id: controller
    }

    SettingsSection {
        objectName: "globalSection"
        title: qsTr("Global")
        SettingsRow {
            objectName: "themeTypeRow"
            visible: !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Theme Type")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#3949AB"
            ChoiceMenu {
                objectName: "themeTypeMenu"
                width: 150
                enabled: !controller.busy
                options: controller.themeTypes
                value: controller.themeType
                onChoiceChanged: value => controller.chooseThemeType(value)
            }
        }
        SettingsRow {
            objectName: "primaryColorRow"
            label: qsTr("Primary Color")
            iconSource: page.icons + "palette.svg"
            iconBackground: "#E53935"
            ChoiceMenu {
                objectName: "primaryColorMenu"
                width: 130
                options: controller.primaryColors
                value: controller.primaryColor
                defaultColor: Theme.primary
                onChoiceChanged: value => controller.choosePrimaryColor(value)
            }
        }
        SettingsRow {
            objectName: "customBackgroundRow"
            visible: controller.customBackgroundShown && !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Custom Background")
            iconSource: page.icons + "album.svg"
            iconBackground: "#00897B"
            arrow: true
            onClicked: Router.push("/settings/theme/custom_background")
        }
    }

    SettingsSection {
        objectName: "nowPlayingSection"
        title: qsTr("Now Playing Page")
        SettingsRow {
            objectName: "coverStyleRow"
            visible: !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Cover Style")
            iconSource: page.icons + "album.svg"
            iconBackground: "#FB8C00"
            ChoiceMenu {
                objectName: "coverStyleMenu"
                width: 110
                options: controller.coverStyles
                value: controller.coverStyle
                onChoiceChanged: value => controller.chooseCoverStyle(value)
            }
        }
        SettingsRow {
            objectName: "lyricStyleRow"
            label: qsTr("Lyrics Style")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#8E24AA"
            arrow: true
            onClicked: Router.push("/settings/theme/lyric")
        }
    }

    SettingsSection {
        objectName: "settingsPageSection"
        title: qsTr("Settings Page")
        SettingsRow {
            objectName: "settingIconRow"
            label: qsTr("Settings Item Icon")
            iconSource: page.icons + "gear.svg"
            iconBackground: "#546E7A"
            isSwitch: true
            switchOn: controller.showSettingIcon
            onToggled: on => controller.setShowSettingIcon(on)
        }
    }

    SettingsSection {
        objectName: "powerSection"
        visible: !TvMode.active
        SettingsRow {
            objectName: "powerSaveRow"
            label: qsTr("Battery Save Mode")
            description: qsTr("In power saving mode, the looping animations of components such as covers will be disabled to reduce CPU usage.")
            iconSource: page.icons + "disabled.svg"
            iconBackground: "#43A047"
            isSwitch: true
            switchOn: controller.powerSaveMode
            onToggled: on => controller.setPowerSaveMode(on)
        }
    }
}
