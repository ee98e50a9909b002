import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The frame of sheet-style dialog contents: an optional drag handle, a header over a divider,
// and the body filling the rest.
Rectangle {
    id: sheet
    property alias header: headerSlot.data
    default property alias body: bodySlot.data
    property bool showDragHandle: false
    property bool allCorners: false
    // A bottom sheet is laid out as portrait, a side sheet as landscape, a centred sheet by
    // the shape of its space.
    readonly property bool portrait: !parent ? false
        : parent.placement === "bottom" || (parent.placement === "centre" && parent.width < parent.height)

    color: Theme.surface
    radius: allCorners || portrait ? Theme.sheetRadius : 0
    // Square bottom corners for a bottom sheet: a plain strip hides them.
    Rectangle {
        visible: sheet.portrait && !sheet.allCorners
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.sheetRadius
        color: sheet.color
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.topMargin: 8
        spacing: 0

        Rectangle {
            id: handle
            objectName: "dragHandle"
            visible: sheet.showDragHandle && sheet.portrait
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50
            height: visible ? 5 : 0
            radius: 10
            color: handleArea.pressed ? Theme.onSurfaceVariant : Theme.outlineVariant
            MouseArea {
                id: handleArea
                anchors.fill: parent
                anchors.margins: -8
            }
        }
        Item {
            id: headerSlot
            width: parent.width
            height: children.length > 0 ? Math.max(44, childrenRect.height) : 0
        }
        Rectangle {
            visible: headerSlot.children.length > 0
            width: parent.width
            height: visible ? 1 : 0
            color: Theme.outlineVariant
        }
        Item {
            id: bodySlot
            width: parent.width
            height: column.height - handle.height - headerSlot.height - 1 - 8
        }
    }
}
