import QtQuick
import QtQuick.Controls

// Shows its child and, while the pointer rests on it, the tooltip text.
Item {
    id: root

    default property alias content: holder.data
    property string text

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && root.text.length > 0
    ToolTip.text: root.text
    ToolTip.delay: 500
}
