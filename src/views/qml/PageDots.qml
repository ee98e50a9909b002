import QtQuick
import Tonvale.Views

// One dot per page; the dots near the current (fractional) position take the active colour.
Row {
    id: root

    property int count: 0
    property real position: 0
    property color inactiveColor: "#80808080"
    property color activeColor: "white"

    signal dotTapped(int index)

    Repeater {
        model: root.count
        delegate: Item {
            required property int index
            width: 9 + 12
            height: 9 + 12
            Rectangle {
                anchors.centerIn: parent
                width: 9
                height: 9
                radius: 4.5
                color: ControlMath.pageDotColor(root.position, parent.index, root.inactiveColor, root.activeColor)
            }
            TapHandler {
                onTapped: root.dotTapped(parent.index)
            }
        }
    }
}
