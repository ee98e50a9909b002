import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The local media engine's options: output driver, gapless playback, sample format. A tap
// stores the choice and applies it to the running engine at once.
SettingsPageScaffold {
    id: page
    objectName: "mpvSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("MPV Configuration")

    MpvSettingsController {
        id: controller
    }

    SettingsSection {
        objectName: "outputDriverSection"
        title: qsTr("Audio Output Driver")
        Repeater {
            model: controller.outputDrivers
            delegate: SettingsRow {
                required property string modelData
                objectName: "outputDriverRow"
                label: modelData
                checkMark: controller.outputDriver === modelData
                onClicked: controller.chooseOutputDriver(modelData)
            }
        }
    }
    SettingsSection {
        objectName: "gaplessSection"
        title: qsTr("Gapless Audio")
        Repeater {
            model: controller.gaplessModes
            delegate: SettingsRow {
                required property string modelData
                objectName: "gaplessRow"
                label: modelData === "weak" ? modelData + "(" + qsTr("Recommended") + ")"
                                            : modelData
                checkMark: controller.gaplessMode === modelData
                onClicked: controller.chooseGaplessMode(modelData)
            }
        }
    }
    SettingsSection {
        objectName: "audioFormatSection"
        // mpv's own option name, the same in every language.
        title: "audio-format"
        Repeater {
            model: controller.audioFormats
            delegate: SettingsRow {
                required property string modelData
                objectName: "audioFormatRow"
                label: modelData
                checkMark: controller.audioFormat === modelData
                onClicked: controller.chooseAudioFormat(modelData)
            }
        }
    }
}
