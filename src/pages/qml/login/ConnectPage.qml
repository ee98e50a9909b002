import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The choice of the server kind, the QR-code entry and the privacy policy.
Item {
    id: connect
    objectName: "connectPage"
    property var controller
    property var logoOf: function (kind) { return "" }
    signal kindChosen(string kind)

    // A long press of the confirm key (Enter, Return, Select) switches between the TV layout
    // and the normal one; a short press, or an arrow key, says how.
    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    function layoutName(tv) {
        return tv ? qsTr("TV Mode") : qsTr("Normal Mode")
    }
    Keys.onPressed: event => {
        if (!isConfirmKey(event.key))
            return
        TvMode.confirmKeyDown()
        event.accepted = true
    }
    Keys.onReleased: event => {
        if (event.isAutoRepeat)
            return
        const arrow = event.key === Qt.Key_Left || event.key === Qt.Key_Right
            || event.key === Qt.Key_Up || event.key === Qt.Key_Down
        if (!isConfirmKey(event.key) && !arrow) {
            TvMode.otherKeyUp()
            return
        }
        event.accepted = true
        if (TvMode.confirmKeyUp(isConfirmKey(event.key)))
            ToastHost.showSuccessToast(layoutName(TvMode.active) + qsTr(" enabled"))
        else
            ToastHost.showNotice(qsTr("Long press the confirm key to switch ")
                                 + layoutName(!TvMode.active))
    }
    // The first entry takes the keyboard focus when the page shows.
    Component.onCompleted: Qt.callLater(() => {
        if (kinds.count > 0)
            kinds.itemAt(0).forceActiveFocus()
    })

    function kindTitle(kind) {
        const titles = {
            "subsonic": "Subsonic", "navidrome": "Navidrome", "jellyfin": "Jellyfin",
            "emby": "Emby", "audioStation": "Audio Station", "plex": "Plex"
        }
        return titles[kind] || kind
    }

    // Runs `then` once the user agreed to the privacy policy (at once when agreed before;
    // `force` asks again).
    function withConsent(force, then) {
        if (!force && controller.privacyAgreed) {
            then()
            return
        }
        const request = DialogHost.open("ConfirmDialog", {
            "type": 0,
            "title": qsTr("Privacy Policy"),
            "message": qsTr("Tonvale keeps the addresses, user names and library data of your servers on this computer; passwords and tokens go to the system keychain. Nothing is sent anywhere but to the servers you add."),
            "confirmText": qsTr("Agree and Continue"),
            "cancelText": qsTr("Cancel")
        })
        request.finished.connect(result => {
            connect.controller.setPrivacyAgreed(result === true)
            if (result === true)
                then()
        })
    }

    component Entry: ItemDelegate {
        id: entry
        property string logo: ""
        property string glyph: ""
        width: list.width
        height: 52
        leftPadding: 16
        contentItem: Row {
            spacing: 14
            Image {
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.logo.length > 0
                source: entry.logo
                sourceSize: Qt.size(30, 30)
                width: 30
                height: 30
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: entry.glyph.length > 0
                width: 30
                horizontalAlignment: Text.AlignHCenter
                text: entry.glyph
                font.pixelSize: 22
                color: Theme.onSurface
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeBody
            }
        }
        background: Rectangle {
            color: entry.hovered || entry.visualFocus ? Theme.surfaceVariant : "transparent"
            radius: Theme.radius
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 76
        clip: true

        Column {
            id: column
            width: Math.min(parent.width - 48, 520)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            Label {
                text: qsTr("Connect to")
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeHeadline
                font.bold: true
                bottomPadding: 8
            }
            Rectangle {
                width: parent.width
                height: list.height + 8
                radius: Theme.radius
                color: Theme.surfaceVariant
                opacity: 1
                Column {
                    id: list
                    y: 4
                    width: parent.width
                    Repeater {
                        id: kinds
                        model: connect.controller ? connect.controller.serverKinds : []
                        Entry {
                            required property string modelData
                            objectName: "kind_" + modelData
                            text: connect.kindTitle(modelData)
                            logo: connect.logoOf(modelData)
                            onClicked: connect.withConsent(false,
                                                           () => connect.kindChosen(modelData))
                        }
                    }
                }
            }
            Label {
                text: qsTr("Or")
                color: Theme.onSurfaceVariant
                topPadding: 12
            }
            Rectangle {
                width: parent.width
                height: 60
                radius: Theme.radius
                color: Theme.surfaceVariant
                Entry {
                    objectName: "addByQrCode"
                    y: 4
                    text: qsTr("Add by QR Code")
                    glyph: "\u25a6"
                    onClicked: connect.withConsent(false, () => {
                        Router.pushNamed("qrcodeServices")
                        LoginPageSwitch.hideForReceiver()
                    })
                }
            }
            Button {
                objectName: "privacyPolicyButton"
                flat: true
                text: qsTr("Privacy Policy")
                palette.buttonText: Theme.primary
                anchors.horizontalCenter: parent.horizontalCenter
                onClicked: connect.withConsent(true, () => {})
            }
        }
    }
}
