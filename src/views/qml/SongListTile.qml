import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// One row of a song list (64 high): the label or the playing mark, the title, the marks, the
// info badge and the artists; a missing song is drawn dimmed and ignores clicks. The fields
// come from the list's model (SongListController); `tapped` is the list's action for the row.
ContextMenuRegion {
    id: root

    required property int index
    required property string title
    required property string subtitle
    required property string label
    required property int disc
    required property string badge
    required property string artistsAlbum
    required property bool favourite
    required property bool downloaded
    required property bool missing
    required property bool unknownDuration
    required property bool played
    required property bool current
    required property bool playing
    required property bool selected
    required property string durationText
    property var list: null
    readonly property bool selectionMode: list ? list.selectionMode : false
    readonly property bool doubleClickToPlay: SongRowActions.doubleClickToPlay

    readonly property color secondaryText: Theme.onSurfaceVariant
    readonly property string unknownText: qsTr("Unknown Duration")
    readonly property color accent: unknownDuration ? Theme.warning : Theme.primary
    readonly property color accentSoft: Qt.rgba(accent.r, accent.g, accent.b, 0.7)
    readonly property string imageRoot: "qrc:/Tonvale/Views/assets/icons/"

    signal tapped(int index)

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 600
    height: 64
    menuBuilder: function () {
        return missing || !list ? null : SongRowActions.tileMenu(list, index);
    }
    activeFocusOnTab: true
    onActiveFocusChanged: {
        if (activeFocus && ListView.view)
            ListView.view.positionViewAtIndex(index, ListView.End);
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.current ? Qt.rgba(0, 0, 0, 0.12) : "transparent"
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        enabled: !root.missing
        onClicked: {
            if (root.selectionMode || !root.doubleClickToPlay)
                root.tapped(root.index);
        }
        onDoubleClicked: {
            if (!root.selectionMode && root.doubleClickToPlay)
                root.tapped(root.index);
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 16

        Item {
            id: leading
            width: 30
            height: parent.height

            IconAction {
                anchors.centerIn: parent
                visible: root.selectionMode
                enabled: !root.missing
                iconSize: 22
                iconSource: root.imageRoot + (root.selected ? "checkbox_checked.svg" : "checkbox.svg")
                iconColor: root.missing ? root.secondaryText : Theme.onSurface
                onClicked: root.tapped(root.index)
            }
            PlayingIndicator {
                anchors.centerIn: parent
                visible: !root.selectionMode && root.current && root.playing
                color: root.accent
                animated: !SongRowActions.powerSaveMode
            }
            Text {
                id: indexText
                objectName: "rowLabel"
                anchors.centerIn: parent
                width: parent.width
                visible: !root.selectionMode && !(root.current && root.playing)
                text: root.label
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font.pixelSize: 14
                color: root.current ? root.accent : (!root.played ? "#4CAF50" : Theme.onSurface)
            }
            // The disc sits above the number, never on it.
            Rectangle {
                objectName: "discBadge"
                visible: indexText.visible && root.disc > 0
                anchors.left: parent.horizontalCenter
                anchors.leftMargin: 2
                anchors.bottom: indexText.top
                anchors.bottomMargin: 1
                width: Math.max(14, discText.implicitWidth + 6)
                height: 14
                radius: 7
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
                Text {
                    id: discText
                    anchors.centerIn: parent
                    text: root.disc
                    textFormat: Text.PlainText
                    font.pixelSize: 9
                    color: "white"
                }
            }
        }

        Column {
            width: parent.width - leading.width - parent.spacing - durationLabel.width - parent.spacing
                - (removeMissing.visible ? removeMissing.width + parent.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            Row {
                width: parent.width
                Text {
                    id: titleText
                    width: Math.min(implicitWidth, parent.width - subtitleText.width)
                    text: root.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: root.current ? root.accent : (root.missing ? root.secondaryText : Theme.onSurface)
                }
                Text {
                    id: subtitleText
                    visible: root.subtitle.length > 0
                    width: visible ? Math.min(implicitWidth, parent.width / 2) : 0
                    text: "(" + root.subtitle + ")"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    color: root.secondaryText
                }
            }
            Row {
                id: marks
                width: parent.width
                height: 16
                spacing: 4

                IconImage {
                    visible: root.favourite
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    sourceSize: Qt.size(12, 12)
                    source: root.imageRoot + "heart.svg"
                    color: root.missing ? root.secondaryText : "#F44336"
                }
                IconImage {
                    visible: root.downloaded
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    sourceSize: Qt.size(12, 12)
                    source: root.imageRoot + "download_done.svg"
                    color: root.missing ? root.secondaryText : "#4CAF50"
                }
                Rectangle {
                    id: infoBadge
                    visible: root.badge.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 8
                    height: 15
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: root.accentSoft
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: root.badge
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        color: root.missing ? root.secondaryText : root.accent
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, marks.width - x)
                    text: root.artistsAlbum
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: root.secondaryText
                }
            }
        }

        Text {
            id: durationLabel
            objectName: "durationText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(44, implicitWidth)
            horizontalAlignment: Text.AlignRight
            text: root.durationText
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.durationText === root.unknownText ? Theme.warning : root.secondaryText
        }
        IconAction {
            id: removeMissing
            visible: root.missing && SongRowActions.offersRemoveMissing()
            anchors.verticalCenter: parent.verticalCenter
            iconSource: root.imageRoot + "remove_circle.svg"
            iconColor: "#F44336"
            iconSize: 20
            onClicked: SongRowActions.confirmRemoveMissing(root.list, root.index)
        }
    }
}
