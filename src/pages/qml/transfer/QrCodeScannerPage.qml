import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The scan page: a receiver's QR code read from a picture file or from the clipboard (a
// picture, or the address as text), the result line, and Open, which checks the receiver and
// opens the transfer page in sender mode. This build has no camera picture.
PageFrame {
    id: page
    objectName: "qrCodeScannerPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller

    title: qsTr("Scan QR Code")
    backgroundColor: "black"

    QrScanController {
        id: controller
    }

    Loader {
        id: fileDialog
        active: false
        sourceComponent: FileDialog {
            title: qsTr("Choose a Picture of the QR Code")
            nameFilters: [qsTr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)")]
            onAccepted: controller.readImageFile(selectedFile)
        }
        onLoaded: item.open()
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: page.musicBarInset

        Column {
            objectName: "noCameraPanel"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 12
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "\u25a6"
                color: "white"
                font.pixelSize: 64
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "white"
                text: qsTr("Open a picture of the other device's QR code, or paste it or its address from the clipboard.")
            }
            TextField {
                objectName: "addressField"
                width: parent.width
                placeholderText: qsTr("Or type the address shown under the QR code")
                onAccepted: controller.setScannedText(text)
                onTextEdited: controller.setScannedText(text)
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            Rectangle {
                width: parent.width
                height: resultLine.implicitHeight + 16
                color: Qt.rgba(0, 0, 0, 0.4)
                Label {
                    id: resultLine
                    objectName: "scanResultLine"
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    width: parent.width - 32
                    elide: Text.ElideMiddle
                    textFormat: Text.PlainText
                    color: "white"
                    text: controller.hasResult ? qsTr("Scan Result") + ": " + controller.result
                                               : qsTr("Scanning QR Code...")
                }
            }
            Rectangle {
                width: parent.width
                height: buttons.implicitHeight + 16
                color: Qt.rgba(0, 0, 0, 0.4)
                Row {
                    id: buttons
                    anchors.centerIn: parent
                    spacing: 12
                    Button {
                        objectName: "scanFileButton"
                        text: qsTr("Scan from Picture File")
                        onClicked: {
                            fileDialog.active = false
                            fileDialog.active = true
                        }
                    }
                    Button {
                        objectName: "pasteButton"
                        text: qsTr("Paste from Clipboard")
                        onClicked: controller.pasteFromClipboard()
                    }
                    Button {
                        objectName: "openButton"
                        text: qsTr("Open")
                        highlighted: true
                        enabled: controller.hasResult
                        onClicked: controller.open()
                    }
                }
            }
        }
    }
}
