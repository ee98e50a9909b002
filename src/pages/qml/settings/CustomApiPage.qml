import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The user's own lyric, cover and song-detail services and the lyric translation service.
// Switches and choices are stored at once; a field when Enter is pressed in it or on "Save".
SettingsPageScaffold {
    id: page
    objectName: "customApiPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Custom API")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    toolbarActions: [
        Button {
            objectName: "saveButton"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Save")
            onClicked: page.save()
        }
    ]

    CustomApiController {
        id: controller
    }

    // Every field's text by its key, hidden rows included.
    function save() {
        const texts = {}
        for (const field of [authField, lyricField, confirmField, coverField, detailField,
                             pathField, baseUrlField, baiduUrlField, appIdField, appKeyField])
            texts[field.key] = field.text
        controller.save(texts)
    }

    // A text row; `api` is the page's controller (an inline component sees no outer ids).
    component FieldRow: SettingsRow {
        id: fieldRow
        property QtObject api
        property alias field: input
        property alias key: input.key
        property alias placeholder: input.placeholderText
        property alias echoMode: input.echoMode
        TextField {
            id: input
            property string key
            objectName: key + "Field"
            width: 240
            horizontalAlignment: TextInput.AlignRight
            text: fieldRow.api ? fieldRow.api.text(key) : ""
            onAccepted: fieldRow.api.submit(key, text)
            onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
        }
        onClicked: input.forceActiveFocus()
    }

    SettingsSection {
        objectName: "generalSection"
        SettingsRow {
            objectName: "preferServerApiRow"
            label: qsTr("Prefer Server API")
            description: qsTr("Only use custom API when server API has no data.")
            iconSource: page.icons + "gear.svg"
            iconBackground: "#546E7A"
            isSwitch: true
            switchOn: controller.preferServerApi
            onToggled: on => controller.preferServerApi = on
        }
        FieldRow {
            id: authRow
            api: controller
            objectName: "authenticationRow"
            label: qsTr("Authentication Info")
            description: qsTr("Authentication info will be sent as the Authorization header. For more info, please refer to the custom API documentation.")
            key: "authentication"
            placeholder: qsTr("Optional")
        }
        SettingsRow {
            objectName: "documentationRow"
            visible: controller.documentationLink.length > 0
            height: visible ? implicitHeight : 0
            label: qsTr("the custom API documentation.")
            arrow: true
            onClicked: controller.openLink(controller.documentationLink)
        }
    }

    SettingsSection {
        objectName: "lyricApiSection"
        title: qsTr("Lyric API")
        FieldRow {
            id: lyricRow
            api: controller
            objectName: "lyricUrlRow"
            label: qsTr("Address")
            key: "lyricUrl"
            placeholder: "https://example.com/api/lyrics"
        }
        SettingsRow {
            objectName: "latestRequestRow"
            visible: controller.hasLatestRequest
            height: visible ? implicitHeight : 0
            label: qsTr("Last Request Info")
            arrow: true
            onClicked: Router.push("/http_info")
        }
    }

    SettingsSection {
        objectName: "lyricConfirmSection"
        title: qsTr("Lyric Confirm API")
        FieldRow {
            id: confirmRow
            api: controller
            objectName: "lyricConfirmUrlRow"
            label: qsTr("Address")
            key: "lyricConfirmUrl"
            placeholder: "https://example.com/api/lyrics"
        }
    }

    SettingsSection {
        objectName: "coverApiSection"
        title: qsTr("Cover API")
        FieldRow {
            id: coverRow
            api: controller
            objectName: "coverUrlRow"
            label: qsTr("Address")
            key: "coverUrl"
            placeholder: "https://example.com/api/covers"
        }
        SettingsRow {
            objectName: "albumCoverRow"
            label: qsTr("Load Album Cover")
            isSwitch: true
            switchOn: controller.requestAlbumCover
            onToggled: on => controller.requestAlbumCover = on
        }
        SettingsRow {
            objectName: "artistImageRow"
            label: qsTr("Load Artist Avatar")
            isSwitch: true
            switchOn: controller.requestArtistImage
            onToggled: on => controller.requestArtistImage = on
        }
    }

    SettingsSection {
        objectName: "songDetailSection"
        title: qsTr("Song Detail API")
        FieldRow {
            id: detailRow
            api: controller
            objectName: "songDetailUrlRow"
            label: qsTr("Address")
            key: "songDetailUrl"
            placeholder: "https://example.com/songs"
        }
        FieldRow {
            id: pathRow
            api: controller
            objectName: "pathReplacementRow"
            label: qsTr("Path Replacement")
            description: controller.pathReplacementText(pathRow.field.text)
            key: "songDetailPathRegex"
            placeholder: "pattern,replacement"
        }
    }

    SettingsSection {
        objectName: "translationSection"
        title: qsTr("Translation API")
        SettingsRow {
            objectName: "targetLanguageRow"
            label: qsTr("Target Language")
            ChoiceMenu {
                objectName: "targetLanguageMenu"
                width: 120
                options: controller.targetLanguages
                value: controller.targetLanguage
                onChoiceChanged: value => controller.chooseTargetLanguage(value)
            }
        }
        SettingsRow {
            objectName: "translationTypeRow"
            label: qsTr("Type")
            description: qsTr("Lyric text is sent to the chosen translation service and leaves this computer.")
            ChoiceMenu {
                objectName: "translationTypeMenu"
                width: 170
                options: controller.translationTypes
                value: controller.translationType
                onChoiceChanged: value => controller.chooseTranslationType(value)
            }
        }
        FieldRow {
            id: baseUrlRow
            api: controller
            objectName: "baseUrlRow"
            visible: controller.translationType === 1
            height: visible ? implicitHeight : 0
            label: qsTr("Base URL")
            key: "googleTranslateBaseUrl"
            placeholder: qsTr("Please Enter")
        }
        FieldRow {
            id: baiduUrlRow
            api: controller
            objectName: "baiduUrlRow"
            visible: controller.translationType === 2
            height: visible ? implicitHeight : 0
            label: qsTr("Address")
            key: "baiduTranslateUrl"
            placeholder: "https://fanyi-api.baidu.com/api/trans/vip/translate"
        }
        FieldRow {
            id: appIdRow
            api: controller
            objectName: "appIdRow"
            visible: controller.translationType === 2
            height: visible ? implicitHeight : 0
            label: qsTr("App ID")
            key: "translationAppId"
            placeholder: qsTr("Please Enter")
        }
        FieldRow {
            id: appKeyRow
            api: controller
            objectName: "appKeyRow"
            visible: controller.translationType === 2
            height: visible ? implicitHeight : 0
            label: qsTr("App Key")
            description: qsTr("Baidu Translation requires users to apply for an APP ID on") + " " + controller.baiduPlatformLink + "."
            key: "translationAppKey"
            placeholder: qsTr("Please Enter")
            echoMode: TextInput.Password
        }
        SettingsRow {
            objectName: "baiduPlatformRow"
            visible: controller.translationType === 2
            height: visible ? implicitHeight : 0
            label: controller.baiduPlatformLink
            arrow: true
            onClicked: controller.openLink(controller.baiduPlatformLink)
        }
    }

    readonly property var authField: authRow.field
    readonly property var lyricField: lyricRow.field
    readonly property var confirmField: confirmRow.field
    readonly property var coverField: coverRow.field
    readonly property var detailField: detailRow.field
    readonly property var pathField: pathRow.field
    readonly property var baseUrlField: baseUrlRow.field
    readonly property var baiduUrlField: baiduUrlRow.field
    readonly property var appIdField: appIdRow.field
    readonly property var appKeyField: appKeyRow.field
}
