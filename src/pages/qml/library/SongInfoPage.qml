import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The song details page: "Basic" (title, album, artists, lyrics, year, disc and track), then
// "Extended" (where its files are, size, format, duration, bit rate, play data) and, on servers
// that report it, "Replay Gain". The toolbar offers "Refresh" and, with a song-detail address
// set, "Info". Values come from the server or the file: shown as written. In the TV layout the
// toolbar goes and a drawn record sleeve stands beside the list, in the left half.
PageFrame {
    id: page
    objectName: "songInfoPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller

    title: qsTr("Song Details")
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            objectName: "songInfoRefresh"
            // No toolbar actions in the TV layout.
            visible: !TvMode.active
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Refresh")
            onClicked: controller.refresh()
        },
        Button {
            objectName: "songInfoLink"
            visible: controller.detailLinkAvailable && !TvMode.active
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Info")
            onClicked: controller.openDetailLink()
        }
    ]

    SongInfoPageController {
        id: controller
        itemId: page.arguments.id === undefined || page.arguments.id === null ? "" : page.arguments.id
        Component.onCompleted: Qt.callLater(start)
    }

    component InfoRow: ItemDelegate {
        id: infoRow
        required property var modelData
        property bool selectable: false
        objectName: "infoRow_" + modelData.key
        width: parent ? parent.width : 0
        height: Math.max(44, valueText.implicitHeight + 16)
        hoverEnabled: modelData.tappable
        enabled: true
        onClicked: if (modelData.tappable) controller.tapRow(modelData.key)
        contentItem: RowLayout {
            spacing: 16
            Label {
                objectName: "infoLabel"
                text: infoRow.modelData.label
                color: Theme.onSurface
                Layout.alignment: Qt.AlignVCenter
            }
            TextEdit {
                id: valueText
                objectName: "infoValue"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                horizontalAlignment: Text.AlignRight
                text: infoRow.modelData.value
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: infoRow.selectable
                enabled: infoRow.selectable
                color: infoRow.modelData.tappable ? Theme.primary : Theme.onSurfaceVariant
                font.pixelSize: 14
            }
        }
    }

    // The TV layout's decoration: a record half out of its sleeve, in white at 54 %.
    Item {
        id: decoration
        objectName: "songInfoDecoration"
        visible: TvMode.active
        width: visible ? parent.width / 2 : 0
        height: parent.height
        Item {
            id: art
            readonly property real side: Math.min(280, decoration.height - 32,
                decoration.width - 48)
            anchors.centerIn: parent
            width: side
            height: side * 0.72
            readonly property color ink: Qt.rgba(1, 1, 1, 0.54)
            Rectangle {
                id: disc
                x: art.width - width
                width: art.height
                height: art.height
                radius: width / 2
                color: "transparent"
                border.color: art.ink
                border.width: Math.max(2, width * 0.03)
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        anchors.centerIn: parent
                        width: disc.width * (0.82 - index * 0.16)
                        height: width
                        radius: width / 2
                        color: "transparent"
                        border.color: art.ink
                        border.width: 1
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: disc.width * 0.26
                    height: width
                    radius: width / 2
                    color: art.ink
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width * 0.22
                        height: width
                        radius: width / 2
                        color: Theme.surface
                    }
                }
            }
            Rectangle {
                width: art.height
                height: art.height
                radius: art.height * 0.04
                color: Theme.surface
                border.color: art.ink
                border.width: Math.max(2, width * 0.03)
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.6
                    height: parent.height * 0.6
                    radius: parent.radius
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: art.ink }
                        GradientStop { position: 1.0; color: "transparent" }
                    }
                }
            }
        }
    }

    ListView {
        id: rows
        objectName: "songInfoRows"
        anchors.fill: parent
        anchors.leftMargin: decoration.width + 16
        anchors.rightMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        model: ObjectModel {
            Label {
                width: rows.width
                topPadding: 12
                bottomPadding: 4
                text: qsTr("Basic")
                font.bold: true
                color: Theme.primary
            }
            Column {
                width: rows.width
                Repeater {
                    model: controller.basicRows
                    delegate: InfoRow {}
                }
            }
            Label {
                width: rows.width
                topPadding: 16
                bottomPadding: 4
                text: qsTr("Extended")
                font.bold: true
                color: Theme.primary
            }
            Column {
                width: rows.width
                Repeater {
                    model: controller.extendedRows
                    delegate: InfoRow {
                        selectable: true
                    }
                }
            }
            Label {
                width: rows.width
                visible: controller.replayGainRows.length > 0
                height: visible ? implicitHeight : 0
                topPadding: 16
                bottomPadding: 4
                text: qsTr("Replay Gain")
                font.bold: true
                color: Theme.primary
            }
            Column {
                width: rows.width
                Repeater {
                    model: controller.replayGainRows
                    delegate: InfoRow {
                        selectable: true
                    }
                }
            }
            Item {
                width: rows.width
                height: page.musicBarInset + 16
            }
        }
    }
}
