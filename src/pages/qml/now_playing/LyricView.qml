import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The synced lyric panel: the playing song's lines scroll with the player, the current line
// fills from left to right while it is sung, the reader fades out toward its edges. Dragging
// picks a line to seek to; the menu at the bottom opens the offset panel, generates a
// translation or switches to another lyric. Lyric texts come from files or servers: plain text.
Item {
    id: root
    objectName: "lyricView"
    clip: true
    readonly property alias controller: controller
    readonly property alias offsetPanel: offsetPanel
    // The user is picking a line: a page around the view keeps its tabs still meanwhile.
    readonly property bool working: picker.shown
    // The menu button at the bottom (a pointer's: the TV page, worked by keys, goes without).
    property bool showsMenu: true

    readonly property color playingColor: Theme.onSurface
    readonly property color otherColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
        Theme.onSurface.b, 0.4)
    readonly property int textWeight: controller.bold ? Font.Bold : Font.Normal

    LyricViewController {
        id: controller
    }

    Item {
        id: reader
        anchors.fill: parent
        visible: controller.hasLines
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && height > 0
        layer.effect: OpacityMask {
            maskSource: fadeMask
        }

        ListView {
            id: lines
            objectName: "lyricLines"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            model: controller.lines
            spacing: 25
            // The current line stands at half the height.
            preferredHighlightBegin: height * 0.5 - 30
            preferredHighlightEnd: height * 0.5 + 30
            highlightRangeMode: ListView.ApplyRange
            highlightMoveDuration: 300
            header: Item { width: 1; height: lines.height * 0.5 }
            footer: Item { width: 1; height: lines.height * 0.5 }
            currentIndex: controller.currentIndex
            boundsBehavior: Flickable.StopAtBounds
            // The line at the middle while the user drags the lyric.
            readonly property int pickedIndex: indexAt(width / 2, contentY + height / 2)
            onMovementEnded: pickTimer.restart()
            onMovementStarted: picker.shown = true

            delegate: Column {
                id: line
                required property int index
                required property var modelData
                readonly property bool current: index === controller.currentIndex
                width: ListView.view.width
                spacing: 5

                Item {
                    width: parent.width
                    height: mainText.implicitHeight
                    Text {
                        id: mainText
                        width: parent.width
                        text: line.modelData.main
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: controller.centred ? Text.AlignHCenter : Text.AlignLeft
                        font.pixelSize: line.current ? controller.playingSize : controller.otherSize
                        font.weight: root.textWeight
                        color: line.current ? root.playingColor : root.otherColor
                        opacity: line.current ? 1 : 0.6
                    }
                    // The fill band: the sung part of the current line in amber.
                    Item {
                        objectName: "lyricFillBand"
                        visible: line.current
                        clip: true
                        x: mainText.x + (mainText.width - mainText.contentWidth)
                            * (controller.centred ? 0.5 : 0)
                        width: mainText.contentWidth * controller.lineProgress
                        height: mainText.height
                        Text {
                            x: -parent.x
                            width: mainText.width
                            text: mainText.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: mainText.horizontalAlignment
                            font: mainText.font
                            color: Theme.amber
                        }
                    }
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    text: line.modelData.ext
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: mainText.horizontalAlignment
                    font.pixelSize: controller.translationSize
                    font.weight: root.textWeight
                    color: line.current ? root.playingColor : root.otherColor
                    opacity: line.current ? 0.9 : 0.7
                }
            }
        }
    }

    Rectangle {
        id: fadeMask
        width: reader.width
        height: reader.height
        visible: false
        layer.enabled: reader.layer.enabled
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.25; color: "black" }
            GradientStop { position: 0.75; color: "black" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    // The picked line while the user drags: its time, a thin line and a play button.
    Row {
        id: picker
        objectName: "lyricPicker"
        property bool shown: false
        visible: shown && controller.hasLines && lines.pickedIndex >= 0
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: parent.width - 32
        spacing: 8
        Label {
            id: pickedTime
            anchors.verticalCenter: parent.verticalCenter
            text: controller.pickedTimeText(lines.pickedIndex)
            color: Theme.onSurface
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: picker.width - pickedTime.width - playPicked.width - 16
            height: 1
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        RoundButton {
            id: playPicked
            objectName: "lyricPickerPlay"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: "\u25B6"
            onClicked: {
                picker.shown = false
                controller.seekToLine(lines.pickedIndex)
            }
        }
    }
    Timer {
        id: pickTimer
        interval: 2500
        onTriggered: picker.shown = false
    }

    // A lyric without timed lines reads as a page of text.
    Flickable {
        id: plainPage
        objectName: "lyricPlainText"
        anchors.fill: parent
        visible: !controller.hasLines
        contentHeight: plainText.implicitHeight + 128
        clip: true
        Text {
            id: plainText
            y: 64
            x: 16
            width: plainPage.width - 32
            text: controller.plainText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            lineHeight: 1.6
            font.pixelSize: controller.otherSize
            font.weight: root.textWeight
            color: root.otherColor
            opacity: 0.6
        }
    }

    // The offset panel at the right edge.
    Rectangle {
        id: offsetPanel
        objectName: "lyricOffsetPanel"
        color: Qt.rgba(0, 0, 0, 0.65)
        radius: Theme.radius
        width: 50
        height: panelColumn.implicitHeight + 16
        x: controller.panelVisible ? root.width - width : root.width
        y: root.height - height - (root.height > 306 ? 50 : (root.height - 206) / 2)
        visible: x < root.width
        Behavior on x { NumberAnimation { duration: 200 } }

        Column {
            id: panelColumn
            anchors.centerIn: parent
            spacing: 2
            ToolButton {
                objectName: "lyricOffsetDecrease"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\u2212"
                palette.buttonText: "white"
                onClicked: controller.decrease()
            }
            Label {
                objectName: "lyricOffsetText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: controller.offsetText
                color: "white"
                font.pixelSize: 11
            }
            ToolButton {
                objectName: "lyricOffsetIncrease"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "+"
                palette.buttonText: "white"
                onClicked: controller.increase()
            }
            ToolButton {
                objectName: "lyricOffsetReset"
                anchors.horizontalCenter: parent.horizontalCenter
                icon.source: "qrc:/Tonvale/Shell/assets/icons/replay.svg"
                icon.color: "white"
                onClicked: controller.reset()
            }
            ToolButton {
                objectName: "lyricOffsetSave"
                anchors.horizontalCenter: parent.horizontalCenter
                icon.source: "qrc:/Tonvale/Shell/assets/icons/check.svg"
                icon.color: "white"
                onClicked: controller.saveOffset()
            }
            ToolButton {
                objectName: "lyricOffsetCopy"
                anchors.horizontalCenter: parent.horizontalCenter
                icon.source: "qrc:/Tonvale/Shell/assets/icons/copy.svg"
                icon.color: "white"
                onClicked: controller.copyWithOffset()
            }
        }
    }

    ToolButton {
        id: menuButton
        objectName: "lyricMenuButton"
        visible: root.showsMenu
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: Theme.spacing
        icon.source: "qrc:/Tonvale/Shell/assets/icons/arrow_up.svg"
        icon.color: Theme.onSurface
        onClicked: {
            if (controller.panelVisible)
                controller.panelVisible = false
            else if (controller.hasItem)
                lyricMenu.popup(menuButton, 0, -lyricMenu.implicitHeight)
        }
        Menu {
            id: lyricMenu
            objectName: "lyricMenu"
            MenuItem {
                objectName: "lyricMenuAdjust"
                text: qsTr("Adjust Lyrics")
                enabled: controller.hasLyric
                onTriggered: controller.panelVisible = true
            }
            MenuItem {
                objectName: "lyricMenuTranslate"
                text: qsTr("Generate Translation")
                enabled: controller.translationAvailable && controller.hasLyric
                    && !controller.hasTranslation
                onTriggered: controller.generateTranslation()
            }
            MenuItem {
                objectName: "lyricMenuSwitch"
                text: qsTr("Switch Lyrics")
                onTriggered: controller.openSwitchLyricsPage()
            }
        }
    }
}
