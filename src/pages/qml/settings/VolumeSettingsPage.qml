import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The fade in and out of the local player and replay gain: album or track gain and the
// preamplifier. Every change is saved at once; replay gain reaches the current player at once.
SettingsPageScaffold {
    id: page
    objectName: "volumeSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Volume")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    VolumeSettingsController {
        id: controller
    }

    SettingsSection {
        objectName: "volumeSection"
        SettingsRow {
            objectName: "fadeRow"
            label: qsTr("Fade In/Out")
            iconSource: page.icons + "queue.svg"
            iconBackground: "#757575"
            isSwitch: true
            switchOn: controller.fadeInOut
            onToggled: on => controller.fadeInOut = on
        }
        SettingsRow {
            objectName: "replayGainRow"
            label: qsTr("Replay Gain")
            description: qsTr("Enabling replay gain can make the volume more balanced. Replay gain tags can be added through software like foobar2000.")
            iconSource: page.icons + "tag.svg"
            iconBackground: "#1E88E5"
            isSwitch: true
            switchOn: controller.replayGain
            onToggled: on => controller.replayGain = on
        }
    }

    SettingsSection {
        objectName: "preferSection"
        visible: controller.replayGain
        title: qsTr("Prefer Settings")
        SettingsRow {
            objectName: "preferAlbumRow"
            label: qsTr("Prefer Album Replay Gain")
            iconSource: page.icons + "album.svg"
            iconBackground: "#43A047"
            isSwitch: true
            switchOn: controller.preferAlbumGain
            onToggled: on => controller.preferAlbumGain = on
        }
        SettingsRow {
            objectName: "preferTrackRow"
            label: qsTr("Prefer Track Replay Gain")
            description: qsTr("Album replay gain can better restore the emotions that the creator wants to express.\nWhen software like foobar2000 scans for album replay gain, it analyzes by merging all tracks in the album into one audio file. Therefore, if the album data in your music library is incomplete, the analysis results may not be accurate.")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#FB8C00"
            isSwitch: true
            switchOn: !controller.preferAlbumGain
            onToggled: on => controller.setPreferTrackGain(on)
        }
    }

    Column {
        objectName: "preampSection"
        visible: controller.replayGain && !TvMode.active
        width: parent ? parent.width : 0
        spacing: 6
        RowLayout {
            width: parent.width
            Label {
                Layout.fillWidth: true
                leftPadding: 12
                text: qsTr("Preamplifier")
                color: Theme.onSurfaceVariant
                font.pixelSize: Theme.fontSizeSmall
                font.bold: true
            }
            Button {
                objectName: "preampReset"
                flat: true
                palette.windowText: Theme.primary
                palette.buttonText: Theme.primary
                text: qsTr("Reset")
                onClicked: controller.resetPreAmplification()
            }
        }
        Rectangle {
            width: parent.width
            height: preampColumn.implicitHeight + 24
            radius: 10
            color: page.sectionColor
            Column {
                id: preampColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                RowLayout {
                    width: parent.width
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Value")
                        color: Theme.onSurface
                    }
                    Label {
                        objectName: "preampValue"
                        text: controller.preAmplificationText
                        color: Theme.primary
                        font.pixelSize: 16
                    }
                }
                Slider {
                    id: preampSlider
                    objectName: "preampSlider"
                    width: parent.width
                    from: -15
                    to: 15
                    stepSize: 0.1
                    snapMode: Slider.SnapAlways
                    Binding on value {
                        when: !preampSlider.pressed
                        value: controller.preAmplification
                    }
                    onMoved: controller.dragPreAmplification(value)
                    onPressedChanged: {
                        if (!pressed)
                            controller.finishPreAmplification()
                    }
                }
                Label {
                    width: parent.width
                    text: qsTr("Replay gain will increase the volume of quiet music and decrease the volume of pop music. You can fine-tune the volume through the preamplifier.")
                    color: Theme.onSurfaceVariant
                    font.pixelSize: Theme.fontSizeSmall
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
