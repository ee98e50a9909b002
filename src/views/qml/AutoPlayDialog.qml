import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The prompt shown after start-up when auto-play is on: it counts down 3, 2, 1 and then closes
// with true (play); "Cancel" closes it with false. The countdown stops when the prompt goes.
Rectangle {
    id: root
    objectName: "autoPlayDialog"

    property int countdown: 3
    // Off in tests, which drive the countdown through tick().
    property bool counting: true
    property string placement: "centre"

    implicitWidth: 400
    implicitHeight: content.implicitHeight + 40
    radius: 16
    color: Theme.surface

    function tick() {
        if (countdown <= 0)
            return
        const before = countdown
        countdown = before - 1
        if (before === 1) {
            ticker.stop()
            DialogHost.close(true)
        }
    }

    Timer {
        id: ticker
        interval: 1000
        repeat: true
        running: root.counting && root.countdown > 0
        onTriggered: root.tick()
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        spacing: 0
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Auto Play")
            font.bold: true
            font.weight: Font.Bold
            font.pixelSize: 18
            color: Theme.onSurface
        }
        Item {
            width: 1
            height: 16
        }
        Text {
            objectName: "autoPlayCountdown"
            anchors.horizontalCenter: parent.horizontalCenter
            text: String(root.countdown)
            font.pixelSize: 50
            color: Theme.onSurface
        }
        Item {
            width: 1
            height: 16
        }
        Button {
            objectName: "autoPlayCancel"
            width: parent.width
            flat: true
            font.pixelSize: 20
            text: qsTr("Cancel")
            onClicked: {
                ticker.stop()
                DialogHost.close(false)
            }
            background: Rectangle {
                radius: 12
                color: Theme.secondaryContainer
            }
        }
    }
}
