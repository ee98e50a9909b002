import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The page of "url_viewer": a QR code of the address on a white card, and the address in a
// chip under it; a tap on the chip copies the address.
PageFrame {
    id: page
    objectName: "urlViewerPage"
    property var route: ({})
    property var arguments: ({})
    readonly property string url: page.arguments.url || ""

    title: qsTr("URL Viewer")
    backgroundColor: Theme.surface

    Item {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: page.musicBarInset

        Column {
            anchors.centerIn: parent
            spacing: 16

            Rectangle {
                id: card
                objectName: "qrCard"
                readonly property real side: Math.max(0.7 * Math.min(body.width, body.height), 200)
                width: side
                height: side
                radius: 8
                color: "white"
                anchors.horizontalCenter: parent.horizontalCenter
                border.color: Qt.rgba(0, 0, 0, 0.12)
                QrCodeView {
                    objectName: "qrCode"
                    anchors.fill: parent
                    anchors.margins: 16
                    text: page.url
                }
            }
            Rectangle {
                objectName: "urlChip"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(chipRow.implicitWidth + 16, body.width - 32)
                height: chipRow.implicitHeight + 4
                radius: 16
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Label {
                        text: page.url
                        color: Theme.onSurface
                        elide: Text.ElideMiddle
                        width: Math.min(implicitWidth, body.width - 70)
                    }
                    Image {
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/Tonvale/Shell/assets/icons/copy.svg"
                        sourceSize: Qt.size(28, 28)
                    }
                }
                TapHandler {
                    onTapped: SharedActions.copyToClipboard(page.url)
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
