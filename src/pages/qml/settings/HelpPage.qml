import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// Entries that fit nowhere else: moving data to another device, the player engine's
// configuration, the application language, the shortcut list and the maker's documentation.
SettingsPageScaffold {
    id: page
    objectName: "helpPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Help")
    decoration: "qrc:/Tonvale/Pages/assets/images/tv/tv_help_decoration.png"

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    SettingsSection {
        SettingsRow {
            objectName: "syncDataRow"
            label: qsTr("Sync Data")
            iconSource: page.icons + "copy.svg"
            iconBackground: "#1E88E5"
            arrow: true
            onClicked: Router.pushNamed("qrcodeServices")
        }
        SettingsRow {
            objectName: "sendDataRow"
            label: qsTr("Send Data to Another Device")
            iconSource: page.icons + "people.svg"
            iconBackground: "#00897B"
            arrow: true
            onClicked: Router.pushNamed("qrcodeScanners")
        }
        SettingsRow {
            objectName: "mpvRow"
            label: qsTr("MPV Configuration")
            iconSource: page.icons + "gear.svg"
            iconBackground: "#546E7A"
            arrow: true
            onClicked: Router.pushNamed("mpvSettings")
        }
    }
    HelpPageController {
        id: controller
    }

    SettingsSection {
        SettingsRow {
            objectName: "languageRow"
            label: qsTr("Application Language")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#43A047"
            ChoiceMenu {
                objectName: "languageMenu"
                width: 200
                options: controller.languages
                value: controller.language
                onChoiceChanged: value => controller.chooseLanguage(value)
            }
        }
        SettingsRow {
            objectName: "shortcutsRow"
            visible: !TvMode.active
            height: visible ? implicitHeight : 0
            label: qsTr("Shortcuts")
            iconSource: page.icons + "screen.svg"
            iconBackground: "#8E24AA"
            arrow: true
            onClicked: Router.pushNamed("hotkeysSettings")
        }
        SettingsRow {
            objectName: "guideRow"
            enabled: controller.hasGuide
            label: qsTr("Operation Guide")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#00897B"
            arrow: true
            onClicked: controller.openGuide()
        }
        SettingsRow {
            objectName: "faqRow"
            enabled: controller.hasFaq
            label: qsTr("FAQ")
            iconSource: page.icons + "person.svg"
            iconBackground: "#F4511E"
            arrow: true
            onClicked: controller.openFaq()
        }
    }
}
