import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The loading overlay: blocks every input to the pages beneath it while work runs.
Item {
    id: loadingLayer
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
        width: Math.min(row.implicitWidth + 32, loadingLayer.width - 40)
        height: row.implicitHeight + 24
        radius: 12
        color: "black"
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            // The fraction done, or a quarter ring turning while none is known. Drawn by
            // itself in white, so it shows on the black box in every style.
            ProgressRing {
                id: ring
                objectName: "loadingRing"
                progress: ToastHost.loadingProgress >= 0 ? ToastHost.loadingProgress : 0.25
                anchors.verticalCenter: parent.verticalCenter
                RotationAnimator on rotation {
                    running: ToastHost.loadingShown && ToastHost.loadingProgress < 0
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    onStopped: ring.rotation = 0
                }
            }
            Label {
                objectName: "loadingMessage"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, loadingLayer.width - 100)
                elide: Text.ElideRight
                text: ToastHost.loadingMessage
                color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
}
