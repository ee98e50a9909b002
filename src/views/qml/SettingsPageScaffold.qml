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
PageFrame {
    id: scaffold
    objectName: "settingsPageScaffold"

    default property alias sections: column.data
    property bool dark: Theme.dark
    readonly property color sectionColor: dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.03)
    readonly property color dividerColor: dark ? Qt.rgba(1, 1, 1, 0.12) : Theme.outlineVariant
    readonly property color highlightColor: dark ? Qt.rgba(1, 1, 1, 0.24) : Qt.rgba(0, 0, 0, 0.08)
    readonly property color secondaryTextColor: dark ? Qt.rgba(1, 1, 1, 0.54) : Theme.onSurfaceVariant
    readonly property color primaryTextColor: dark ? "white" : Theme.onSurface

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.height + 20 + scaffold.musicBarInset
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            y: 20
            x: 16
            width: flick.width - 32
            spacing: 12
        }
    }
}
