import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The frame of every desktop page. A page sets `title` (no title: no toolbar), puts its own
// toolbar items into `toolbarActions` and its content as children:
//
//     PageFrame {
//         title: qsTr("Downloads")
//         toolbarActions: [ IconAction { ... } ]
//         ListView { anchors.fill: parent; bottomMargin: PageFrame.musicBarInset ... }
//     }
//
// The content area starts under the toolbar; lists leave `musicBarInset` free under their last
// row for the music bar that lies over the page's bottom edge.
Rectangle {
    id: frame
    objectName: "pageFrame"

    property string title
    property list<Item> toolbarActions
    // The toolbar's back button and app-wide buttons.
    property bool appButtons: true
    // The page's colour; none (transparent) lets the custom background show in the default
    // theme type.
    property color backgroundColor: "transparent"
    default property alias content: contentArea.data
    readonly property alias toolbar: toolbar
    // The route the frame belongs to, read once the first frame is done.
    property string routePath
    readonly property real musicBarInset: MusicBarModel.bottomInset

    color: backgroundColor

    Component.onCompleted: Qt.callLater(() => {
        frame.routePath = Router.current.pattern || ""
    })

    PageToolbar {
        id: toolbar
        visible: frame.title.length > 0
        height: visible ? implicitHeight : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: frame.title
        routeTest: true
        routePath: frame.routePath
        actions: frame.toolbarActions
        appButtons: frame.appButtons
    }
    Item {
        id: contentArea
        objectName: "pageContent"
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
    }
}
