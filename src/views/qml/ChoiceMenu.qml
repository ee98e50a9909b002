import QtQuick
import QtQuick.Controls

// A pop-up button over fixed values: shows the option whose value equals `value` (none when no
// option does) and reports the chosen value; the owner stores it and passes it back.
ComboBox {
    id: root

    property var value
    // [{value, label, icon, color}]; an option with a colour shows a filled circle of it, and
    // `defaultColor` (when set) fills the circle of an option without one.
    property var options: []
    property color defaultColor: "transparent"
    readonly property bool hasColors: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].color !== undefined)
                return true;
        return false;
    }

    signal choiceChanged(var value)

    model: options
    textRole: "label"
    currentIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i;
        return -1;
    }
    displayText: currentIndex >= 0 ? options[currentIndex].label : ""
    onActivated: index => root.choiceChanged(options[index].value)
    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: root.width
        text: modelData.label
        icon.source: modelData.icon ? modelData.icon : ""
        spacing: 4
        highlighted: root.highlightedIndex === index
        leftPadding: root.hasColors ? 30 : 12
        Rectangle {
            visible: root.hasColors
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: modelData.color !== undefined ? modelData.color : root.defaultColor
        }
    }
}
