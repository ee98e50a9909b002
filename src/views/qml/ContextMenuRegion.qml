import QtQuick
import QtQuick.Controls

// Connects a view to its menu: `menuBuilder` makes the menu's model each time it is shown, so
// the menu always tells the current state; a builder that answers nothing (or an empty menu)
// shows nothing. The child opens it with `open()` (a secondary click here does it too).
Item {
    id: root

    property var menuBuilder: function () { return null; }
    default property alias content: holder.data
    readonly property bool menuOpen: shown !== null && shown.opened
    property var shown: null

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    // At the pointer, or at (x, y) of this view when given.
    function open(x, y) {
        const model = menuBuilder();
        if (!model || model.count === 0)
            return false;
        if (shown)
            shown.destroy();
        shown = menuComponent.createObject(root, { menuModel: model });
        if (x === undefined)
            shown.popup();
        else
            shown.popup(root, x, y);
        return true;
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: root.open()
    }
    TapHandler {
        acceptedDevices: PointerDevice.TouchScreen
        onLongPressed: root.open()
    }
    Component {
        id: menuComponent
        ModelMenu {
            onClosed: {
                // The model and the menu live only while it is shown.
                const model = menuModel;
                destroy();
                root.shown = null;
                if (model)
                    model.release();
            }
        }
    }
}
