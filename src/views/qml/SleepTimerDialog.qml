import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// How long until playback stops: nine durations in a grid and, for a playing song, the
// option to stop when it ends. A choice starts the timer and closes the dialog. In the TV
// layout the remote's back key closes it too.
DialogSheet {
    id: root
    objectName: "sleepTimerDialog"
    property bool showToast: false
    readonly property alias controller: timer

    SleepTimerDialogController {
        id: timer
        showToast: root.showToast
    }

    header: Label {
        x: 16
        width: root.width - 32
        topPadding: 16
        height: 44 + 16
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Please select how long until playback stops")
        color: Theme.onSurface
        font.pixelSize: Theme.fontSizeTitle
        font.weight: 700
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Column {
        width: parent ? parent.width : 360
        height: parent ? parent.height : 300

        GridView {
            id: grid
            objectName: "sleepTimerGrid"
            readonly property int columns: timer.columnsFor(width)
            x: 16
            width: parent.width - 32
            height: parent.height - (option.visible ? option.height : 0)
            clip: true
            cellWidth: width / columns
            cellHeight: cellWidth / 1.5
            model: timer.choices
            keyNavigationEnabled: true
            currentIndex: 2
            focus: true
            delegate: Item {
                id: cell
                required property var modelData
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    objectName: "sleepChoice_" + cell.modelData.minutes
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    height: 50
                    radius: 8
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                    border.width: grid.activeFocus && grid.currentIndex === cell.index ? 2 : 0
                    border.color: Theme.primary
                    Label {
                        anchors.centerIn: parent
                        text: cell.modelData.label
                        textFormat: Text.PlainText
                        color: Theme.primary
                        font.pixelSize: Theme.fontSizeBody
                    }
                    TapHandler {
                        onTapped: timer.choose(cell.modelData.minutes)
                    }
                }
            }
            Keys.onPressed: event => {
                if (TvMode.active && (event.key === Qt.Key_Back || event.key === Qt.Key_Escape)) {
                    event.accepted = true
                    DialogHost.close()
                }
            }
            Keys.onReturnPressed: timer.choose(timer.choices[currentIndex].minutes)
            Keys.onSpacePressed: timer.choose(timer.choices[currentIndex].minutes)
        }

        Item {
            id: option
            objectName: "stopWhenSongEnds"
            visible: timer.optionShown
            x: 16
            width: parent.width - 32
            height: 20 + optionRow.height
            Row {
                id: optionRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IconImage {
                    width: 20
                    height: 20
                    sourceSize: Qt.size(40, 40)
                    source: timer.stopWhenSongFinished
                        ? "qrc:/Tonvale/Views/assets/icons/checkbox_checked.svg"
                        : "qrc:/Tonvale/Views/assets/icons/checkbox.svg"
                    color: timer.stopWhenSongFinished ? Theme.primary : Theme.onSurfaceVariant
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Stop when current song ends")
                    color: Theme.onSurface
                    font.pixelSize: Theme.fontSizeBody
                }
            }
            TapHandler {
                onTapped: timer.toggleStopWhenSongFinished()
            }
        }
    }
}
