import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// Stands for a page that is not built yet: names its route and shows its arguments, in the
// page frame with the app-wide toolbar.
PageFrame {
    id: page
    objectName: "placeholderPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Tonvale")
    backgroundColor: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.85)

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing * 4, 560)
        spacing: Theme.spacing

        Label {
            objectName: "routeName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.route.name || ""
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            elide: Text.ElideRight
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: page.route.location || ""
            color: Theme.onSurfaceVariant
            elide: Text.ElideMiddle
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            text: qsTr("This page is not available yet.")
            color: Theme.onSurfaceVariant
        }
    }
}
