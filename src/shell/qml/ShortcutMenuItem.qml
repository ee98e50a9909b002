import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A menu row that shows, at its right end, the keys that run it: the shortcut of its action,
// or `hintSequence` for a row whose keys are held elsewhere (the row itself then does not
// take them). The hint reads as the platform writes keys ("Ctrl+Left", "Space").
MenuItem {
    id: item

    property var hintSequence: item.action ? item.action.shortcut : undefined
    readonly property string hintText: hintSequence === undefined || hintSequence === ""
        ? "" : keys.nativeText

    // Only reads the sequence's text: it never takes the keys.
    Shortcut {
        id: keys
        enabled: false
        sequence: item.hintSequence === undefined ? "" : item.hintSequence
    }

    contentItem: RowLayout {
        spacing: 24
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: item.checkable && !item.mirrored ? item.indicator.width + item.spacing : 0
            Layout.rightMargin: item.checkable && item.mirrored ? item.indicator.width + item.spacing : 0
            text: item.text
            font: item.font
            elide: Text.ElideRight
            color: item.highlighted ? item.palette.highlightedText : item.palette.windowText
            opacity: item.enabled ? 1 : 0.5
        }
        Label {
            objectName: "shortcutHint"
            visible: text.length > 0
            text: item.hintText
            font: item.font
            color: item.highlighted ? item.palette.highlightedText : item.palette.placeholderText
            opacity: item.enabled ? 1 : 0.5
        }
    }
}
