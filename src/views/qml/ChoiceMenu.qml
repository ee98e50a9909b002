import QtQuick
import QtQuick.Controls

// A pop-up button over fixed values: shows the option whose value equals `value` (none when no
// option does) and reports the chosen value; the owner stores it and passes it back.
ComboBox {
    id: root

    property var value
    // [{value, label, icon}]
    property var options: []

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
    }
}
