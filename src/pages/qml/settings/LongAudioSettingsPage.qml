import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// When a track counts as long audio, and how such tracks behave.
SettingsPageScaffold {
    id: page
    objectName: "longAudioSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Long Audio")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    LongAudioSettingsController {
        id: controller
    }

    Component.onDestruction: {
        if (durationField.activeFocus)
            HotkeySettings.setTextFieldFocused(false)
    }

    SettingsSection {
        objectName: "conditionSection"
        title: qsTr("Long Audio Determination Condition")
        SettingsRow {
            objectName: "durationRow"
            label: qsTr("Duration longer than ")
            iconSource: page.icons + "forward_30.svg"
            iconBackground: "#6D4C41"
            onClicked: durationField.forceActiveFocus()
            TextField {
                id: durationField
                objectName: "durationField"
                anchors.verticalCenter: parent.verticalCenter
                width: 90
                text: String(controller.minDuration)
                placeholderText: qsTr("Please enter duration")
                color: Theme.onSurface
                placeholderTextColor: Theme.onSurfaceVariant
                horizontalAlignment: TextInput.AlignRight
                inputMethodHints: Qt.ImhDigitsOnly
                // Four digits at most: 9999 minutes.
                maximumLength: 4
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                background: null
                padding: 0
                selectByMouse: true
                onTextEdited: controller.durationEdited(text)
                onActiveFocusChanged: HotkeySettings.setTextFieldFocused(activeFocus)
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr(" minutes")
                color: Theme.onSurface
            }
        }
    }

    SettingsSection {
        objectName: "behaviourSection"
        SettingsRow {
            objectName: "excludeRow"
            label: qsTr("Ignore long audio during playback")
            iconSource: page.icons + "disabled.svg"
            iconBackground: "#E53935"
            isSwitch: true
            switchOn: controller.excludeLongAudio
            onToggled: on => controller.excludeLongAudio = on
        }
        SettingsRow {
            objectName: "rememberSpeedRow"
            label: qsTr("Remember Playback Speed")
            iconSource: page.icons + "update.svg"
            iconBackground: "#1E88E5"
            isSwitch: true
            switchOn: controller.rememberSpeed
            onToggled: on => controller.rememberSpeed = on
        }
        SettingsRow {
            objectName: "saveProgressRow"
            label: qsTr("Remember Playback Progress")
            iconSource: page.icons + "replay.svg"
            iconBackground: "#43A047"
            isSwitch: true
            switchOn: controller.saveProgress
            onToggled: on => controller.saveProgress = on
        }
        SettingsRow {
            objectName: "rewindRow"
            label: qsTr("Rewind Duration")
            iconSource: page.icons + "replay_10.svg"
            iconBackground: "#8E24AA"
            ChoiceMenu {
                objectName: "rewindMenu"
                width: 100
                options: [
                    {"value": 10, "label": qsTr("10 s")},
                    {"value": 15, "label": qsTr("15 s")}
                ]
                value: controller.rewindSeconds
                onChoiceChanged: value => controller.chooseRewindSeconds(value)
            }
        }
    }
}
