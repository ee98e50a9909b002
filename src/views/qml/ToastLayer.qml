import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// Toasts (top centre, drawn over each other) and the one notice (bottom centre). Pointer input
// passes through to the page.
Item {
    // Not `layer`: inside the delegate (a context of its own) that name is the item's own
    // `layer` property, which has no width.
    id: toastLayer
    objectName: "toastLayer"

    Repeater {
        model: ToastHost.toasts
        delegate: Rectangle {
            id: toast
            objectName: "toast"
            required property var modelData
            readonly property color kindColor: [Theme.success, Theme.info, Theme.warning, Theme.danger][
                modelData.kind >= 0 && modelData.kind <= 3 ? modelData.kind : 1]
            anchors.horizontalCenter: parent.horizontalCenter
            y: 100
            width: Math.min(row.implicitWidth + 40, toastLayer.width - 40)
            height: 40
            radius: 100
            color: kindColor
            opacity: 0
            Component.onCompleted: opacity = 1
            states: State {
                when: toast.modelData.closing
                PropertyChanges { target: toast; opacity: 0 }
            }
            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 16
                Text {
                    objectName: "toastIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    text: ["\u2714", "\u2139", "\u26A0", "\u2716"][
                        toast.modelData.kind >= 0 && toast.modelData.kind <= 3 ? toast.modelData.kind : 1]
                    color: Qt.hsla(toast.kindColor.hslHue, toast.kindColor.hslSaturation, 0.9, 1)
                    font.pixelSize: 16
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, toastLayer.width - 120)
                    elide: Text.ElideRight
                    text: toast.modelData.message
                    textFormat: Text.PlainText
                    color: "white"
                }
            }
        }
    }

    Rectangle {
        id: notice
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 100
        width: Math.min(noticeText.implicitWidth + 40, toastLayer.width - 40)
        height: 36
        radius: 100
        color: Qt.rgba(0, 0, 0, 0.6)
        opacity: ToastHost.noticeShown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
        Label {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, toastLayer.width - 80)
            elide: Text.ElideRight
            text: ToastHost.notice
            textFormat: Text.PlainText
            color: "white"
        }
    }
}
