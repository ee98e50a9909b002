import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// Where and in which quality the songs are downloaded: the header with Start Download, the
// location card with Change, and one chip per quality.
Rectangle {
    id: dialog
    objectName: "downloadDialog"
    property var songs: []
    property string placement: "centre"
    readonly property alias controller: controller

    implicitWidth: 460
    implicitHeight: content.implicitHeight + 2 * 20
    radius: 12
    color: Theme.surfaceVariant

    DownloadDialogController {
        id: controller
        songs: dialog.songs
    }

    FolderDialog {
        id: picker
        objectName: "downloadFolderPicker"
        currentFolder: controller.location.length > 0 ? "file://" + controller.location : ""
        onAccepted: controller.locationChosen(selectedFolder)
        onRejected: controller.locationNotChosen()
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing
            Label {
                Layout.fillWidth: true
                text: qsTr("Download Settings")
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeTitle
                font.bold: true
                elide: Text.ElideRight
            }
            Button {
                objectName: "startDownloadButton"
                highlighted: true
                palette.dark: Theme.primary
                palette.brightText: Theme.onPrimary
                text: qsTr("Start Download")
                onClicked: controller.startDownload()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: locationColumn.implicitHeight + 24
            radius: Theme.radius
            color: Theme.surface
            ColumnLayout {
                id: locationColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6
                Label {
                    text: qsTr("Download Location")
                    color: Theme.onSurface
                    font.pixelSize: Theme.fontSizeBody
                    font.bold: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    Label {
                        objectName: "downloadLocation"
                        Layout.fillWidth: true
                        text: controller.location
                        color: Theme.onSurfaceVariant
                        elide: Text.ElideMiddle
                    }
                    Button {
                        objectName: "changeLocationButton"
                        flat: true
                        palette.windowText: Theme.primary
                        text: qsTr("Change")
                        onClicked: {
                            if (controller.changeLocation())
                                picker.open()
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: qualityColumn.implicitHeight + 24
            radius: Theme.radius
            color: Theme.surface
            ColumnLayout {
                id: qualityColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Label {
                    text: qsTr("Download Quality")
                    color: Theme.onSurface
                    font.pixelSize: Theme.fontSizeBody
                    font.bold: true
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: controller.qualities
                        delegate: Button {
                            required property var modelData
                            objectName: "qualityChip" + modelData.quality
                            checkable: true
                            checked: controller.selectedQuality === modelData.quality
                            highlighted: checked
                            palette.button: Theme.surfaceVariant
                            palette.buttonText: Theme.onSurface
                            palette.dark: Theme.primary
                            palette.brightText: Theme.onPrimary
                            text: modelData.label
                            // Only a change to selected counts: a tap on the selected chip
                            // keeps it selected.
                            onClicked: {
                                if (controller.selectedQuality !== modelData.quality)
                                    controller.selectQuality(modelData.quality)
                                checked = Qt.binding(() => controller.selectedQuality === modelData.quality)
                            }
                        }
                    }
                }
            }
        }
    }
}
