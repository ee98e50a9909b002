import QtQuick
import QtQuick.Controls.impl
import Tonvale.Shell

// A row of the reorder pages: its content and, at its end, the drag handle; the page moves the
// row while the handle is dragged (`handle` is its drag target area).
Item {
    id: root

    default property alias content: contentSlot.data
    property bool isFirst: false
    property bool isLast: false
    // The row is being dragged (or settling) / stands as the empty place of the dragged row.
    property bool dragging: false
    property bool placeholder: false
    readonly property alias handle: handleArea

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 400
    implicitHeight: 56

    Rectangle {
        anchors.fill: parent
        visible: !root.placeholder
        color: root.dragging ? Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.8)
            : Theme.background
    }
    Item {
        id: contentSlot
        visible: !root.placeholder
        anchors.left: parent.left
        anchors.right: handleBox.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }
    Rectangle {
        id: handleBox
        visible: !root.placeholder
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 24 + 36
        color: Qt.rgba(0, 0, 0, 0.03)
        IconImage {
            anchors.centerIn: parent
            width: 24
            height: 24
            sourceSize: Qt.size(24, 24)
            source: "qrc:/Tonvale/Views/assets/icons/drag_handle.svg"
            color: "#9E9E9E"
        }
        MouseArea {
            id: handleArea
            anchors.fill: parent
            cursorShape: Qt.SizeVerCursor
        }
    }
    Rectangle {
        visible: root.isFirst && !root.dragging
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }
    Rectangle {
        visible: !(root.isLast && root.placeholder) && !root.dragging
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.outlineVariant
    }
}
