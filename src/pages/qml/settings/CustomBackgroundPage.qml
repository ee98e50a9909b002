import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The picture the pages draw in the default theme: import one, choose its blur with a live
// preview, save it; "Reset" returns to the built-in picture. Closing the page removes the
// pictures the stored background does not use.
PageFrame {
    id: page
    objectName: "customBackgroundPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Custom Background")

    readonly property string fallbackSource: "qrc:/Tonvale/Shell/assets/images/background.png"

    toolbarActions: [
        Button {
            objectName: "resetButton"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Reset")
            enabled: !controller.busy
            onClicked: controller.reset()
        }
    ]

    CustomBackgroundController {
        id: controller
        onToast: (text, kind) => {
            if (kind === "success")
                ToastHost.showSuccessToast(text)
            else
                ToastHost.showErrorToast(text)
        }
    }

    FileDialog {
        id: picker
        objectName: "backgroundPicker"
        nameFilters: [qsTr("Images") + " (*.jpg *.jpeg *.png *.webp *.bmp)"]
        onAccepted: controller.importPicture(selectedFile)
        onRejected: controller.importPicture("")
    }

    Column {
        anchors.fill: parent
        anchors.bottomMargin: page.musicBarInset
        spacing: 8

        Item {
            id: previewArea
            width: parent.width
            height: parent.height - divider.height - blurText.height - controls.height - 3 * parent.spacing
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.9
                height: parent.height * 0.9
                radius: 10
                color: "transparent"
                clip: true
                Image {
                    id: preview
                    objectName: "backgroundPreview"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                    property bool missing: false
                    source: controller.shownSource !== "" && !missing ? controller.shownSource
                                                                      : page.fallbackSource
                    onStatusChanged: if (status === Image.Error && source != page.fallbackSource)
                                         missing = true
                    Connections {
                        target: controller
                        function onChanged() { preview.missing = false }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.24)
                }
            }
        }
        Rectangle {
            id: divider
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }
        Label {
            id: blurText
            objectName: "blurLevelText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Blur Level: ") + Math.round(controller.blur)
            color: Theme.onSurface
        }
        Row {
            id: controls
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            ToolButton {
                objectName: "importButton"
                icon.source: "qrc:/Tonvale/Shell/assets/icons/folder.svg"
                icon.color: Theme.onSurface
                enabled: !controller.busy
                onClicked: picker.open()
            }
            Slider {
                objectName: "blurSlider"
                width: Math.min(360, page.width - 200)
                from: 0
                to: 100
                value: controller.blur
                enabled: controller.sourcePath !== ""
                onMoved: controller.moveBlur(value)
            }
            Button {
                objectName: "saveButton"
                flat: true
                text: qsTr("Save")
                enabled: !controller.busy
                onClicked: controller.save()
            }
        }
    }
}
