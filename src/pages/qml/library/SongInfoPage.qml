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
// set, "Info". Values come from the server or the file: shown as written.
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

    ListView {
        id: rows
        objectName: "songInfoRows"
        anchors.fill: parent
        anchors.leftMargin: 16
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
