import QtQuick

// Five stars of size 24 in amber, whole or half; a click sets the value of the star (or its
// left half) under the pointer unless input is off.
Row {
    id: root

    property real value: 0
    property bool allowHalf: false
    property bool interactive: true
    property real starSize: 24

    signal rated(real value)

    spacing: 0

    Repeater {
        model: 5
        Item {
            id: star
            required property int index
            width: root.starSize
            height: root.starSize
            readonly property real fill: Math.max(0, Math.min(1, root.value - index))
            Text {
                anchors.centerIn: parent
                text: "☆"
                font.pixelSize: root.starSize
                color: "#FFC107"
            }
            Item {
                width: parent.width * star.fill
                height: parent.height
                clip: true
                Text {
                    x: (star.width - implicitWidth) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: "★"
                    font.pixelSize: root.starSize
                    color: "#FFC107"
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: root.interactive
                onClicked: (mouse) => {
                    const half = root.allowHalf && mouse.x < width / 2;
                    root.rated(star.index + (half ? 0.5 : 1));
                }
            }
        }
    }
}
