import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The frame of every settings page: a PageFrame with the title and toolbar items, the page's
// settings sections in one scrolling column, 20 above the first and the music bar's inset
// below the last:
//
//     SettingsPageScaffold {
//         title: qsTr("Network")
//         Column { ... }   // the sections
//     }
//
// `dark` picks the dark settings-list colours (white at 8, 12, 24, 54 and 100 % for section
// background, dividers, highlight, secondary and primary texts).
//
// In the TV layout the list is dark and worked with the keys: Up and Down move between the
// rows shown (Up on the first goes to the header's buttons, else to `keyPassed`); a page's
// `decoration` stands in the left half beside it. The header then holds the title and the page's
// text buttons only (no back, app-wide or icon buttons, which only a mouse works): Left and
// Right move between them, Down goes back to the list and Enter presses one.
PageFrame {
    id: scaffold
    objectName: "settingsPageScaffold"

    default property alias sections: column.data
    readonly property bool tv: TvMode.active
    property bool dark: Theme.dark || tv
    readonly property color sectionColor: dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.03)
    readonly property color dividerColor: dark ? Qt.rgba(1, 1, 1, 0.12) : Theme.outlineVariant
    readonly property color highlightColor: dark ? Qt.rgba(1, 1, 1, 0.24) : Qt.rgba(0, 0, 0, 0.08)
    readonly property color secondaryTextColor: dark ? Qt.rgba(1, 1, 1, 0.54) : Theme.onSurfaceVariant
    readonly property color primaryTextColor: dark ? "white" : Theme.onSurface
    // The picture beside the list in the TV layout (none: the list takes the whole width).
    property url decoration: ""
    // Drawn at 54 % (the pictures are white drawings: white at 54 %).
    property bool tintDecoration: false
    // At most this high (0: as high as the half allows).
    property real decorationMaxHeight: 0
    // The share of the half's smaller side the picture takes.
    property real decorationScale: 0.8
    // Space above the first section.
    property real listTopInset: 20
    readonly property bool decorated: tv && decoration.toString().length > 0
    signal keyPassed(int key)

    appButtons: !tv
    // The header button that holds the keys (none: the keys are elsewhere).
    readonly property Item focusedHeaderButton: tv ? headerButtonOf(Window.activeFocusItem) : null

    // The header's text buttons that can take the keys now, left to right.
    function headerButtons() {
        const found = []
        const holder = scaffold.toolbar.actionHolder
        for (let i = 0; i < holder.children.length; ++i) {
            const button = holder.children[i]
            if (button.visible && button.enabled && button.iconSource === undefined
                    && button.clicked !== undefined)
                found.push(button)
        }
        return found
    }
    function headerButtonOf(item) {
        return item && item.parent === scaffold.toolbar.actionHolder ? item : null
    }
    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    // The icon buttons of the header stay out of the TV layout (their text buttons do the same).
    function hideIconActions() {
        if (!tv)
            return
        const holder = scaffold.toolbar.actionHolder
        for (let i = 0; i < holder.children.length; ++i) {
            if (holder.children[i].iconSource !== undefined)
                holder.children[i].visible = false
        }
    }
    Component.onCompleted: hideIconActions()
    onTvChanged: hideIconActions()
    Binding {
        target: scaffold.toolbar
        property: "foreground"
        value: scaffold.primaryTextColor
        when: scaffold.tv
    }
    // The frame around the header button that holds the keys.
    Rectangle {
        objectName: "headerButtonFocus"
        parent: scaffold.focusedHeaderButton ? scaffold.focusedHeaderButton : scaffold
        visible: scaffold.focusedHeaderButton !== null
        anchors.fill: parent
        z: 1
        radius: 8
        color: "transparent"
        border.color: "white"
        border.width: 2
    }

    // The rows that can take the focus now, top to bottom.
    function focusableRows() {
        const found = []
        const visit = item => {
            if (!item.visible)
                return
            if (item.settingsRow === true) {
                if (item.enabled)
                    found.push(item)
                return
            }
            for (let i = 0; i < item.children.length; ++i)
                visit(item.children[i])
        }
        visit(column)
        return found
    }
    function focusedRowIndex(rows) {
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].activeFocus)
                return i
        return -1
    }
    function focusRow(row) {
        row.forceActiveFocus()
        const at = row.mapToItem(column, 0, 0).y + column.y
        if (at < flick.contentY)
            flick.contentY = Math.max(0, at - 12)
        else if (at + row.height > flick.contentY + flick.height)
            flick.contentY = Math.min(at + row.height - flick.height + 12,
                                      Math.max(0, flick.contentHeight - flick.height))
    }

    // In the TV layout the first row takes the focus when nothing inside has it.
    onActiveFocusChanged: {
        if (!activeFocus || !tv)
            return
        Qt.callLater(() => {
            const rows = scaffold.focusableRows()
            if (scaffold.activeFocus && rows.length > 0 && scaffold.focusedRowIndex(rows) < 0)
                scaffold.focusRow(rows[0])
        })
    }
    Keys.onPressed: event => {
        if (!scaffold.tv)
            return
        const buttons = scaffold.headerButtons()
        const button = buttons.indexOf(scaffold.focusedHeaderButton)
        if (button >= 0) {
            scaffold.headerKeyPressed(event, buttons, button)
            return
        }
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down)
            return
        event.accepted = true
        const rows = scaffold.focusableRows()
        if (rows.length === 0) {
            if (event.key === Qt.Key_Up && buttons.length > 0)
                buttons[0].forceActiveFocus()
            return
        }
        const at = scaffold.focusedRowIndex(rows)
        if (event.key === Qt.Key_Down) {
            scaffold.focusRow(rows[Math.min(at + 1, rows.length - 1)])
        } else if (at > 0) {
            scaffold.focusRow(rows[at - 1])
        } else if (buttons.length > 0) {
            buttons[0].forceActiveFocus()
        } else if (!event.isAutoRepeat) {
            scaffold.keyPassed(event.key)
        }
    }
    Keys.onReleased: event => {
        if (!scaffold.tv || !scaffold.isConfirmKey(event.key) || event.isAutoRepeat)
            return
        const button = scaffold.focusedHeaderButton
        if (!button)
            return
        event.accepted = true
        button.clicked()
    }
    function headerKeyPressed(event, buttons, at) {
        event.accepted = true
        if (event.key === Qt.Key_Left) {
            buttons[Math.max(at - 1, 0)].forceActiveFocus()
        } else if (event.key === Qt.Key_Right) {
            buttons[Math.min(at + 1, buttons.length - 1)].forceActiveFocus()
        } else if (event.key === Qt.Key_Down) {
            const rows = scaffold.focusableRows()
            if (rows.length > 0)
                scaffold.focusRow(rows[0])
        } else if (!scaffold.isConfirmKey(event.key) && event.key !== Qt.Key_Up) {
            event.accepted = false
        }
    }

    Item {
        id: decorationHalf
        objectName: "settingsDecoration"
        visible: scaffold.decorated
        width: visible ? parent.width / 2 : 0
        height: parent.height
        Image {
            id: picture
            readonly property real side: scaffold.decorationScale
                                         * Math.min(decorationHalf.width, decorationHalf.height)
            anchors.centerIn: parent
            width: side
            height: scaffold.decorationMaxHeight > 0 ? Math.min(side, scaffold.decorationMaxHeight)
                                                     : side
            source: scaffold.decorated ? scaffold.decoration : ""
            sourceSize: Qt.size(512, 512)
            fillMode: Image.PreserveAspectFit
            opacity: scaffold.tintDecoration ? 0.54 : 1
        }
    }

    Flickable {
        id: flick
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.left: decorationHalf.right
        contentHeight: column.height + scaffold.listTopInset + scaffold.musicBarInset
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Behavior on contentY {
            enabled: scaffold.tv
            NumberAnimation { duration: 200 }
        }
        Column {
            id: column
            y: scaffold.listTopInset
            x: 16
            width: flick.width - (scaffold.decorated ? 48 : 32)
            spacing: 12
        }
    }
}
