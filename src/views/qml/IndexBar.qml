import QtQuick
import Tonvale.Shell

// The letter bar beside a long list: dragging along it highlights the letter under the
// pointer and reports it with the position of its centre in `anchorItem`; releasing clears
// the highlight and ends the drag.
Item {
    id: root

    property var letters: []
    // The 20-wide box the positions are reported in (this bar by default).
    property Item anchorItem: root
    property int highlighted: -1
    readonly property real rowHeight: 18

    signal select(int index, real centreY)
    signal end()

    implicitWidth: 20
    implicitHeight: column.height

    function pick(y) {
        if (letters.length === 0)
            return;
        const row = Math.max(0, Math.min(letters.length - 1, Math.floor((y - column.y) / rowHeight)));
        highlighted = row;
        const centre = root.mapToItem(anchorItem, 0, column.y + row * rowHeight + rowHeight / 2).y;
        select(row, centre);
    }
    function finish() {
        highlighted = -1;
        end();
    }

    Column {
        id: column
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        Repeater {
            model: root.letters
            Rectangle {
                required property int index
                required property var modelData
                width: 18
                height: 18
                radius: 9
                color: index === root.highlighted ? Theme.primary : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: parent.modelData
                    font.pixelSize: 11
                    color: parent.index === root.highlighted ? "white" : Theme.onSurfaceVariant
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => root.pick(mouse.y)
        onPositionChanged: (mouse) => {
            if (pressed)
                root.pick(mouse.y);
        }
        onReleased: root.finish()
        onCanceled: root.finish()
    }
}
