import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The loading overlay: blocks every input to the pages beneath it while work runs.
Item {
    id: layer
    objectName: "loadingLayer"
    opacity: ToastHost.loadingShown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation { duration: 200 }
    }

    // Takes taps, wheel and keys, so nothing below acts.
    MouseArea {
        anchors.fill: parent
        enabled: ToastHost.loadingShown
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
    Keys.onPressed: event => event.accepted = true
    focus: ToastHost.loadingShown

    Rectangle {
        objectName: "loadingBox"
        anchors.centerIn: parent
        width: Math.min(row.implicitWidth + 32, layer.width - 40)
        height: row.implicitHeight + 24
        radius: 12
        color: "black"
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            BusyIndicator {
                visible: ToastHost.loadingProgress < 0
                running: ToastHost.loadingShown && ToastHost.loadingProgress < 0
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            ProgressRing {
                visible: ToastHost.loadingProgress >= 0
                progress: Math.max(0, ToastHost.loadingProgress)
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "loadingMessage"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, layer.width - 100)
                elide: Text.ElideRight
                text: ToastHost.loadingMessage
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
}
