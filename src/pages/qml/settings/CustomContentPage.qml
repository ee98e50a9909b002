import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The lyric and list ending tips and the quote types of the list end. The page edits copies:
// "Save" stores them; leaving without it keeps what was stored.
SettingsPageScaffold {
    id: page
    objectName: "customContentPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Custom Content")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    toolbarActions: [
        Button {
            objectName: "saveButton"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Save")
            onClicked: controller.save()
        }
    ]

    CustomContentController {
        id: controller
    }

    SettingsSection {
        objectName: "lyricTipSection"
        title: qsTr("Lyric Ending Tips")
        SettingsRow {
            objectName: "lyricTipRow"
            label: qsTr("Please Enter")
            TextField {
                id: lyricField
                objectName: "lyricTipField"
                width: 220
                horizontalAlignment: TextInput.AlignRight
                placeholderText: qsTr("End")
                text: controller.lyricTip
                onTextEdited: controller.lyricTip = text
                onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
            }
        }
        Column {
            x: 12
            width: parent.width - 24
            bottomPadding: 8
            Label {
                text: qsTr("Support the following variables:")
                color: Theme.onSurfaceVariant
                font.pixelSize: Theme.fontSizeSmall
            }
            Repeater {
                model: [
                    { "variable": "{nTitle}", "text": qsTr(" - Next Song Title") },
                    { "variable": "{nArtist}", "text": qsTr(" - Next Song Artist") },
                    { "variable": "{nAlbum}", "text": qsTr(" - Next Song Album") }
                ]
                delegate: Row {
                    required property var modelData
                    Label {
                        objectName: "variableLink_" + modelData.variable
                        text: modelData.variable
                        textFormat: Text.PlainText
                        color: Theme.primary
                        font.pixelSize: Theme.fontSizeSmall
                        font.underline: true
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: controller.appendVariable(modelData.variable)
                        }
                    }
                    Label {
                        text: modelData.text
                        color: Theme.onSurfaceVariant
                        font.pixelSize: Theme.fontSizeSmall
                    }
                }
            }
        }
    }

    SettingsSection {
        objectName: "listTipSection"
        title: qsTr("List Ending Tips")
        SettingsRow {
            objectName: "listTipRow"
            label: qsTr("Please Enter")
            TextField {
                objectName: "listTipField"
                width: 220
                horizontalAlignment: TextInput.AlignRight
                placeholderText: qsTr("End")
                text: controller.listTip
                onTextEdited: controller.listTip = text
                onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
            }
        }
        SettingsRow {
            objectName: "hitokotoRow"
            label: qsTr("Hitokoto API")
            description: controller.quoteOn ? "" : qsTr("After using the Hitokoto API, custom content will be invalid")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#039BE5"
            isSwitch: true
            switchOn: controller.quoteOn
            onToggled: on => controller.quoteOn = on
        }
        SettingsRow {
            objectName: "apiConfigurationRow"
            visible: controller.quoteOn
            height: visible ? implicitHeight : 0
            label: qsTr("API Configuration")
            description: qsTr("API data from ") + controller.quoteWebsite
            iconSource: page.icons + "gear.svg"
            iconBackground: "#546E7A"
            arrow: true
            onClicked: typeSelector.open()
        }
        SettingsRow {
            objectName: "quoteWebsiteRow"
            visible: controller.quoteOn
            height: visible ? implicitHeight : 0
            label: controller.quoteWebsite
            onClicked: controller.openQuoteWebsite()
        }
    }

    // The type selector over the page: it changes the working list, which is stored only by
    // "Save".
    Popup {
        id: typeSelector
        objectName: "hitokotoTypeSelector"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, (parent ? parent.width : 420) - 40)
        height: Math.min(selectorColumn.implicitHeight + 24, (parent ? parent.height : 600) - 40)
        modal: true
        padding: 12
        background: Rectangle {
            radius: 12
            color: Theme.surface
        }
        contentItem: Flickable {
            contentHeight: selectorColumn.implicitHeight
            clip: true
            Column {
                id: selectorColumn
                width: parent.width
                spacing: 8
                Label {
                    text: qsTr("Hitokoto Type Selector")
                    color: Theme.onSurface
                    font.bold: true
                }
                SettingsSection {
                    title: qsTr("Type (Multiple Choice)")
                    Repeater {
                        model: controller.quoteTypes
                        delegate: SettingsRow {
                            required property var modelData
                            objectName: "quoteType_" + modelData.code
                            label: modelData.label
                            isSwitch: true
                            switchOn: modelData.on
                            onToggled: on => controller.setQuoteType(modelData.code, on)
                        }
                    }
                }
                Button {
                    objectName: "selectorDoneButton"
                    text: qsTr("Done")
                    onClicked: typeSelector.close()
                }
            }
        }
    }
}
