import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The pinned header of a song list (64 high): play the list, its size, locate the current song,
// selection mode and the play mode; in selection mode select all and finish.
Item {
    id: root

    property int totalCount: 0
    // False while the server gave no total and more pages may follow: the count is a floor.
    property bool totalKnown: true
    // The song playback resumes with (album pages that resume); empty for none.
    property string resumeTitle: ""
    property bool shuffle: false
    property bool selectionMode: false
    property bool allSelected: false
    property bool canLocate: false
    property color background: Theme.surfaceVariant
    // The window's side insets in landscape.
    property real sideInset: 0
    readonly property string playLabel: shuffle ? qsTr("Shuffle Play")
        : (resumeTitle.length === 0 ? qsTr("Play All") : qsTr("Resume Playback"))
    readonly property string suffix: resumeTitle.length === 0
        ? qsTr(" (Total %1)").arg(totalKnown ? totalCount : totalCount + "+") : "(" + resumeTitle + ")"
    readonly property color selectionText: Theme.dark ? "white" : "black"
    readonly property string imageRoot: "qrc:/Tonvale/Views/assets/icons/"

    signal play()
    signal locate()
    signal toggleSelection()
    signal selectAll()
    // 0 for in order (all), 1 for shuffle, as PlayMode counts them.
    signal switchPlayMode(int mode)

    implicitWidth: 600
    height: 64

    // Only the two upper corners are round.
    Rectangle {
        anchors.fill: parent
        radius: 15
        color: root.background
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 15
        color: root.background
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 12 + root.sideInset
        anchors.rightMargin: 12 + root.sideInset
        anchors.topMargin: 8
        anchors.bottomMargin: 8

        Row {
            id: normal
            visible: !root.selectionMode
            anchors.fill: parent
            spacing: 8

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: Theme.primary
                IconAction {
                    anchors.centerIn: parent
                    iconSource: root.imageRoot + "play.svg"
                    iconColor: Theme.onPrimary
                    iconSize: 16
                    onClicked: root.play()
                }
            }
            Item {
                id: labelBox
                anchors.verticalCenter: parent.verticalCenter
                width: normal.width - 22 - tools.width - 2 * normal.spacing
                height: parent.height
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 0
                    Text {
                        id: playText
                        anchors.baseline: suffixText.baseline
                        width: Math.min(implicitWidth, labelBox.width)
                        text: root.playLabel
                        elide: Text.ElideRight
                        font.pixelSize: 18
                        font.bold: true
                        color: Theme.onSurface
                    }
                    Text {
                        id: suffixText
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, Math.min(implicitWidth, labelBox.width - playText.width))
                        text: root.suffix
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.play()
                }
            }
            Row {
                id: tools
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IconAction {
                    visible: root.canLocate
                    iconSource: root.imageRoot + "locate.svg"
                    iconColor: Theme.onSurface
                    onClicked: root.locate()
                }
                IconAction {
                    iconSource: root.imageRoot + "multi_select.svg"
                    iconColor: Theme.onSurface
                    onClicked: root.toggleSelection()
                }
                IconAction {
                    iconSource: root.imageRoot + (root.shuffle ? "shuffle.svg" : "repeat.svg")
                    iconColor: Theme.onSurface
                    onClicked: root.switchPlayMode(root.shuffle ? 0 : 1)
                }
            }
        }

        Item {
            visible: root.selectionMode
            anchors.fill: parent
            AbstractButton {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.selectAll()
                contentItem: Row {
                    spacing: 6
                    IconAction {
                        anchors.verticalCenter: parent.verticalCenter
                        iconSource: root.imageRoot + (root.allSelected ? "checkbox_checked.svg" : "checkbox.svg")
                        iconColor: root.selectionText
                        onClicked: root.selectAll()
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Select All")
                        font.pixelSize: 16
                        color: root.selectionText
                    }
                }
                background: null
            }
            AbstractButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.toggleSelection()
                contentItem: Text {
                    text: qsTr("Finished")
                    font.pixelSize: 16
                    color: Theme.primary
                }
                background: null
            }
        }
    }
}
