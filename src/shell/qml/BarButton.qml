import QtQuick
import QtQuick.Controls
import Tonvale.Views

// A button of the music bar: clicked by the mouse or by Space/Return when it has the keyboard
// focus (Tab moves between the bar's controls); a long press is also Shift+Return.
IconAction {
    id: button

    signal held()

    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    onPressAndHold: button.held()
    Keys.onReturnPressed: (event) => {
        if (event.modifiers & Qt.ShiftModifier)
            button.held()
        else
            button.clicked()
    }
    Keys.onEnterPressed: button.clicked()

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: width / 2
        color: "transparent"
        border.width: button.activeFocus ? 1 : 0
        border.color: button.iconColor
        opacity: 0.6
    }
}
