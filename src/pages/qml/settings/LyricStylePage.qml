import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// How the lyric views draw lyrics: empty lines, colour, size and alignment, with a preview of
// sample lyrics over the default background. Every choice is stored at once.
PageFrame {
    id: page
    objectName: "lyricStylePage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Lyrics style")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"
    readonly property bool landscape: width >= height

    LyricStyleController {
        id: controller
    }

    Component {
        id: previewComponent
        Item {
            id: previewBox
            property real available: 300
            height: Math.min(300, available) + 60
            Rectangle {
                objectName: "lyricPreview"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 30
                anchors.bottomMargin: 30
                radius: 20
                clip: true
                color: "black"
                ImageSwitcher {
                    anchors.fill: parent
                    controller: ImageSwitcherController {}
                }
                Rectangle {
                    anchors.fill: parent
                    color: Qt.rgba(0, 0, 0, Theme.dark ? 0.6 : 0.3)
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 32
                    spacing: 6
                    Repeater {
                        model: controller.sampleLines
                        Column {
                            required property var modelData
                            width: parent.width
                            Label {
                                objectName: "sampleLyricLine"
                                width: parent.width
                                textFormat: Text.PlainText
                                horizontalAlignment: controller.centered ? Text.AlignHCenter : Text.AlignLeft
                                text: modelData.mainText
                                color: controller.previewColor
                                opacity: modelData.current ? 1 : 0.5
                                font.pixelSize: modelData.current ? controller.textSize + 2 : controller.textSize
                                font.bold: modelData.current
                            }
                            Label {
                                objectName: "sampleLyricLine"
                                width: parent.width
                                visible: modelData.current && modelData.extText !== ""
                                textFormat: Text.PlainText
                                horizontalAlignment: controller.centered ? Text.AlignHCenter : Text.AlignLeft
                                text: modelData.extText
                                color: controller.previewColor
                                font.pixelSize: controller.textSize - 2
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        anchors.fill: parent
        Loader {
            width: page.landscape ? parent.width / 2 : 0
            visible: page.landscape
            active: page.landscape
            sourceComponent: previewComponent
            onLoaded: item.available = Qt.binding(() => page.height - page.musicBarInset - 60)
            onItemChanged: if (item) item.width = Qt.binding(() => width)
        }
        Flickable {
            id: flick
            width: page.landscape ? parent.width / 2 : parent.width
            height: parent.height
            contentHeight: column.height + 20 + page.musicBarInset
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: column
                y: 20
                x: 16
                width: flick.width - 32
                spacing: 12
                Loader {
                    width: parent.width
                    active: !page.landscape
                    visible: active
                    sourceComponent: previewComponent
                    onItemChanged: if (item) item.width = Qt.binding(() => width)
                }
                SettingsSection {
                    objectName: "lyricStyleSection"
                    width: parent.width
                    SettingsRow {
                        objectName: "ignoreEmptyLineRow"
                        label: qsTr("Ignore empty line")
                        iconSource: page.icons + "music_list.svg"
                        iconBackground: "#546E7A"
                        isSwitch: true
                        switchOn: controller.ignoreEmptyLine
                        onToggled: on => controller.setIgnoreEmptyLine(on)
                    }
                    SettingsRow {
                        objectName: "lyricColorRow"
                        label: qsTr("Current lyric color")
                        iconSource: page.icons + "palette.svg"
                        iconBackground: "#E53935"
                        ChoiceMenu {
                            objectName: "lyricColorMenu"
                            width: 140
                            options: controller.lyricColors
                            value: controller.lyricColor
                            defaultColor: Theme.primary
                            onChoiceChanged: value => controller.chooseColor(value)
                        }
                    }
                    SettingsRow {
                        objectName: "lyricSizeRow"
                        label: qsTr("Font size")
                        iconSource: page.icons + "tag.svg"
                        iconBackground: "#1E88E5"
                        ChoiceMenu {
                            objectName: "lyricSizeMenu"
                            width: 140
                            options: controller.textSizes
                            value: controller.textSize
                            onChoiceChanged: value => controller.chooseTextSize(value)
                        }
                    }
                    SettingsRow {
                        objectName: "lyricAlignmentRow"
                        label: qsTr("Alignment")
                        iconSource: page.icons + "music_list.svg"
                        iconBackground: "#43A047"
                        ChoiceMenu {
                            objectName: "lyricAlignmentMenu"
                            width: 110
                            options: controller.alignments
                            value: controller.centered
                            onChoiceChanged: value => controller.chooseAlignment(value)
                        }
                    }
                }
            }
        }
    }
}
