import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// "UI Test": one 100-point bar per colour role of the current scheme, named in black on light
// bars and white on dark ones. Arrow keys scroll by one bar.
Page {
    id: page

    property var route: ({})
    property var arguments: ({})

    title: qsTr("UI Test")

    // The role shown and the theme property that holds it.
    readonly property var roles: [
        ["primary", "primary"], ["onPrimary", "onPrimary"],
        ["primaryContainer", "primaryContainer"], ["onPrimaryContainer", "onPrimaryContainer"],
        ["secondary", "secondary"], ["onSecondary", "onSecondary"],
        ["secondaryContainer", "secondaryContainer"], ["onSecondaryContainer", "onSecondaryContainer"],
        ["tertiary", "tertiary"], ["onTertiary", "onTertiary"],
        ["tertiaryContainer", "tertiaryContainer"], ["onTertiaryContainer", "onTertiaryContainer"],
        ["error", "error"], ["onError", "onError"],
        ["errorContainer", "errorContainer"], ["onErrorContainer", "onErrorContainer"],
        ["outline", "outline"], ["outlineVariant", "outlineVariant"],
        ["background", "surface"], ["onBackground", "onSurface"],
        ["surface", "surface"], ["onSurface", "onSurface"],
        ["surfaceVariant", "surfaceVariant"], ["onSurfaceVariant", "onSurfaceVariant"],
        ["inverseSurface", "inverseSurface"], ["onInverseSurface", "inverseOnSurface"],
        ["inversePrimary", "inversePrimary"], ["shadow", "shadow"],
        ["scrim", "scrim"], ["surfaceTint", "surfaceTint"]
    ]
    readonly property alias list: list

    ListView {
        id: list
        anchors.fill: parent
        focus: true
        clip: true
        model: page.roles
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false // the arrows scroll by one bar instead
        delegate: Rectangle {
            required property var modelData
            readonly property color bar: Theme[modelData[1]]
            width: ListView.view.width
            height: 100
            color: bar
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: modelData[0]
                font.pixelSize: 20
                // Relative luminance above one half: a black label.
                color: 0.2126 * lin(bar.r) + 0.7152 * lin(bar.g) + 0.0722 * lin(bar.b) > 0.5 ? "black" : "white"
                function lin(c) { return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); }
            }
        }
        Keys.onReleased: event => {
            if (event.key === Qt.Key_Down) {
                contentY = Math.min(contentY + 100, Math.max(0, contentHeight - height));
                event.accepted = true;
            } else if (event.key === Qt.Key_Up) {
                contentY = Math.max(contentY - 100, 0);
                event.accepted = true;
            }
        }
    }
}
