import QtQuick

// One focus area of a TV page (a menu, a header row, a list). A key that no control inside
// used on its way down (it moved no focus) is handed to `keyReleased` when it comes up; the
// handler accepts the event when it acts. A key-up whose key-down moved the focus, or came
// from elsewhere, is consumed without action. `entered` runs when the area takes the focus
// and nothing inside holds it.
FocusScope {
    id: area
    property int pendingKey: -1
    signal keyReleased(var event)
    signal entered()

    // Nothing inside holds the focus: the area itself, or a page loader in it, has it.
    function empty() {
        const item = Window.activeFocusItem
        return area.activeFocus && (item === area || item instanceof Loader)
    }
    onActiveFocusChanged: {
        if (activeFocus)
            Qt.callLater(() => {
                if (area.empty())
                    area.entered()
            })
    }
    Keys.onPressed: event => {
        if (!event.isAutoRepeat)
            area.pendingKey = event.key
        event.accepted = false
    }
    Keys.onReleased: event => {
        if (event.isAutoRepeat)
            return
        if (area.pendingKey !== event.key) {
            event.accepted = true
            return
        }
        area.pendingKey = -1
        event.accepted = false
        area.keyReleased(event)
    }
}
