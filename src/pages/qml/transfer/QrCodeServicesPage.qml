import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The receiver page: while it is open this instance listens for a sender. It shows its address
// as a QR code and as text (a chip with a menu when there are several addresses), its
// friendly name, and the consent panel with the confirmation code both screens show.
PageFrame {
    id: page
    objectName: "qrCodeServicesPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property bool portrait: body.width < body.height

    title: qsTr("Add by QR Code")
    backgroundColor: Theme.surface

    QRCodeServiceController {
        id: controller
        onReceived: text => controller.openReceivedTransfer(
                        text, page.visible && Router.current.pattern === "/qrcode/services")
    }

    // Without a configured server (first start) the login page comes back on leaving.
    Component.onDestruction: LoginPageSwitch.receiverClosed()

    Item {
        id: body
        anchors.fill: parent
        anchors.bottomMargin: page.musicBarInset

        Item {
            id: codeHalf
            width: page.portrait ? body.width : body.width / 2
            height: page.portrait ? body.height / 2 : body.height

            Column {
                anchors.centerIn: parent
                spacing: 16

                Item {
                    width: card.width
                    height: card.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    Rectangle {
                        id: card
                        objectName: "qrCard"
                        readonly property real side: Math.max(
                            0.7 * Math.min(codeHalf.width, codeHalf.height), 200)
                        width: side
                        height: side
                        radius: 8
                        color: "white"
                        border.color: Qt.rgba(0, 0, 0, 0.12)
                        QrCodeView {
                            objectName: "qrCode"
                            anchors.fill: parent
                            anchors.margins: 12
                            visible: controller.qrText.length > 0
                            highErrorCorrection: true
                            text: controller.qrText
                        }
                        Label {
                            objectName: "receiverNotReady"
                            visible: controller.qrText.length === 0
                            anchors.fill: parent
                            anchors.margins: 16
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.Wrap
                            color: "black"
                            text: qsTr("No network address to receive on. Connect this computer to a local network and open this page again.")
                        }
                    }
                    Rectangle {
                        id: consent
                        objectName: "consentPanel"
                        anchors.fill: card
                        radius: card.radius
                        color: Qt.rgba(0, 0, 0, 0.8)
                        opacity: controller.hasPending ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity {
                            NumberAnimation {
                                duration: 200
                            }
                        }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 32
                            spacing: 12
                            Label {
                                objectName: "consentText"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                color: "white"
                                text: (controller.pendingName.length > 0 ? controller.pendingName
                                                                         : qsTr("Unknown"))
                                      + qsTr(" wants to share data with you")
                            }
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                color: "white"
                                font.pixelSize: Theme.fontSizeSmall
                                text: qsTr("Accept only when the other device shows the same code:")
                            }
                            Label {
                                objectName: "consentCode"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 28
                                font.bold: true
                                font.letterSpacing: 4
                                text: controller.pendingConfirmationCode
                            }
                            Row {
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 12
                                Button {
                                    objectName: "acceptButton"
                                    text: qsTr("Accept")
                                    highlighted: true
                                    enabled: controller.hasPending
                                    onClicked: controller.accept()
                                }
                                Button {
                                    objectName: "rejectButton"
                                    text: qsTr("Reject")
                                    enabled: controller.hasPending
                                    onClicked: controller.refuse()
                                }
                            }
                        }
                    }
                }

                Rectangle {
                    id: chip
                    objectName: "addressChip"
                    readonly property bool several: controller.addresses.length > 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: controller.qrText.length > 0
                    width: Math.min(chipRow.implicitWidth + 16, codeHalf.width - 32)
                    height: chipRow.implicitHeight + 6
                    radius: 16
                    color: chipHover.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g,
                                                       Theme.primary.b, 0.45)
                                             : Qt.rgba(Theme.primary.r, Theme.primary.g,
                                                       Theme.primary.b, 0.3)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Label {
                            objectName: "addressText"
                            text: controller.qrText
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            elide: Text.ElideMiddle
                            width: Math.min(implicitWidth, codeHalf.width - 70)
                        }
                        Image {
                            visible: chip.several
                            width: 14
                            height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/Tonvale/Shell/assets/icons/arrow_down.svg"
                            sourceSize: Qt.size(28, 28)
                        }
                    }
                    HoverHandler {
                        id: chipHover
                        cursorShape: chip.several ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                    TapHandler {
                        onTapped: {
                            if (chip.several)
                                addressMenu.popup(chip, 0, chip.height)
                        }
                    }
                    Menu {
                        id: addressMenu
                        objectName: "addressMenu"
                        Repeater {
                            model: controller.addresses
                            MenuItem {
                                required property string modelData
                                objectName: "addressItem"
                                text: modelData
                                enabled: modelData !== controller.selectedAddress
                                onTriggered: controller.selectAddress(modelData)
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: infoHalf
            x: page.portrait ? 0 : body.width / 2
            y: page.portrait ? body.height / 2 : 0
            width: page.portrait ? body.width : body.width / 2
            height: page.portrait ? body.height / 2 : body.height

            Column {
                width: parent.width - 48
                x: 24
                y: page.portrait ? 16 : Math.max(0, (parent.height - height) / 2)
                spacing: 8
                Label {
                    objectName: "friendlyName"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: controller.friendlyName
                    color: Theme.onSurface
                    font.pixelSize: 26
                    font.bold: true
                }
                Label {
                    text: qsTr("Device Name")
                    color: Theme.onSurfaceVariant
                }
                Label {
                    width: parent.width
                    topPadding: 12
                    wrapMode: Text.Wrap
                    color: Theme.onSurfaceVariant
                    text: qsTr("Please open 'Tonvale' on another device, scan the QR code or enter the URL to add.")
                }
                Button {
                    objectName: "backToLoginButton"
                    visible: LoginPageSwitch.returnsAfterReceiver
                    text: qsTr("Back to Login")
                    onClicked: {
                        if (Router.canPop)
                            Router.pop()
                        else
                            LoginPageSwitch.receiverClosed()
                    }
                }
            }
        }
    }
}
