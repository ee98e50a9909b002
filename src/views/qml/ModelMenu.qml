import QtQuick
import QtQuick.Controls

// A pop-up menu showing a ContextMenuModel: one item per row, submenus opened from their rows.
Menu {
    id: menu

    property var menuModel

    Instantiator {
        model: menu.menuModel
        delegate: QtObject {
            required property int index
            required property string type
            required property string label
            required property bool checked
            required property bool enabled
            required property var submenu
            property var item
        }
        onObjectAdded: (index, entry) => {
            let made;
            if (entry.type === "separator") {
                made = separatorItem.createObject(null);
                menu.insertItem(index, made);
            } else if (entry.type === "submenu") {
                made = Qt.createComponent("ModelMenu.qml").createObject(null, {
                    title: entry.label,
                    menuModel: entry.submenu
                });
                menu.insertMenu(index, made);
            } else {
                made = actionItem.createObject(null, {
                    text: entry.label,
                    checkable: entry.type === "checkbox",
                    checked: entry.checked,
                    enabled: entry.enabled,
                    row: index
                });
                menu.insertItem(index, made);
            }
            entry.item = made;
        }
        onObjectRemoved: (index, entry) => {
            if (entry.type === "submenu")
                menu.removeMenu(entry.item);
            else
                menu.removeItem(entry.item);
        }
    }

    Component {
        id: separatorItem
        MenuSeparator {}
    }
    Component {
        id: actionItem
        MenuItem {
            property int row: -1
            // The owner changes the value; the next showing reflects it.
            onTriggered: {
                checked = Qt.binding(() => false);
                menu.menuModel.trigger(row);
            }
        }
    }
}
