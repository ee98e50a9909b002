import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The actions of a list in selection mode, in one line that scrolls sideways when it does not
// fit, and the close button that leaves selection mode.
Item {
    id: root

    default property alias actions: actionRow.data
    signal close()

    implicitWidth: 400
    implicitHeight: 44

    Flickable {
        id: strip
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: closeButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: actionRow.height
        contentWidth: actionRow.width
        contentHeight: actionRow.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: actionRow
            spacing: 8
        }
    }
    IconAction {
        id: closeButton
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconSource: "qrc:/Tonvale/Views/assets/icons/close.svg"
        iconSize: 26
        iconColor: Theme.dark ? "white" : "black"
        onClicked: root.close()
    }
}
