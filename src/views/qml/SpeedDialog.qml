import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The playback speed: the current value, a slider from 0 to 2 and five quick choices. A drag
// is applied when it ends, a quick choice at once.
DialogSheet {
    id: root
    objectName: "speedDialog"
    readonly property alias controller: speed

    SpeedDialogController {
        id: speed
    }

    header: Label {
        x: 16
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Speed")
        color: Theme.onSurface
        font.pixelSize: Theme.fontSizeTitle
        font.weight: 700
    }

    Column {
        width: parent ? parent.width : 360
        topPadding: 16
        spacing: 16

        Label {
            objectName: "speedCurrent"
            x: 16
            text: speed.currentText
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeBody
        }

        Item {
            x: 16
            width: parent.width - 32
            height: 100
            Slider {
                id: slider
                objectName: "speedSlider"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 2
                stepSize: 0.1
                snapMode: Slider.SnapAlways
                Binding on value {
                    when: !slider.pressed
                    value: speed.speed
                }
                onMoved: speed.drag(value)
                onPressedChanged: {
                    if (!pressed)
                        speed.endDrag()
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                    y: slider.topPadding + slider.availableHeight / 2 - height / 2
                    width: 22
                    height: 22
                    radius: 11
                    color: "white"
                    border.width: 1
                    border.color: Qt.rgba(0, 0, 0, 0.15)
                }
            }
            Repeater {
                model: [0, 1, 2]
                Label {
                    required property int modelData
                    x: modelData / 2 * (parent.width - width)
                    y: parent.height - height
                    text: modelData.toFixed(1) + "x"
                    textFormat: Text.PlainText
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 12
                }
            }
        }

        Row {
            x: 16
            spacing: 12
            Repeater {
                model: speed.choices
                Rectangle {
                    id: choice
                    required property var modelData
                    readonly property bool chosen: Math.abs(modelData.value - speed.speed) < 1e-6
                    objectName: "speedChoice_" + modelData.label
                    width: 48
                    height: 48
                    radius: 6
                    border.width: 1
                    border.color: Theme.outlineVariant
                    color: chosen ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                                  : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: choice.modelData.label
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        font.pixelSize: 13
                    }
                    TapHandler {
                        onTapped: speed.choose(choice.modelData.value)
                    }
                }
            }
        }
    }
}
