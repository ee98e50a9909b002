import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The desktop shell: the custom background (default theme type only), the resizable sidebar
// (210 to 400) beside the page area with the music bar over its bottom edge, the now-playing
// overlay, and the connect page while no server is set up and one was asked for.
Item {
    id: layout
    objectName: "shellLayout"

    Image {
        objectName: "shellBackground"
        visible: source.toString().length > 0
        anchors.fill: parent
        anchors.leftMargin: 200
        source: Sidebar.backgroundSource
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    SplitView {
        id: split
        objectName: "shellSplit"
        anchors.fill: parent
        orientation: Qt.Horizontal
        handle: Rectangle {
            implicitWidth: 1
            color: Theme.outlineVariant
            containmentMask: Item {
                x: -3
                width: 7
                height: split.height
            }
        }

        SidebarView {
            SplitView.minimumWidth: 210
            SplitView.maximumWidth: 400
            SplitView.preferredWidth: 220
        }

        Item {
            id: pageArea
            objectName: "pageArea"
            SplitView.fillWidth: true
            SplitView.minimumWidth: 300

            PageStack {
                id: pages
                anchors.fill: parent
            }
            CoverAccentBackground {
                id: musicBar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 64
                inShell: true
            }
        }
    }

    // The now-playing overlay lies over the whole window at all times; it slides up while the
    // now-playing flag is set. It comes with the now-playing pages, loaded by its address.
    Loader {
        id: nowPlayingPanel
        objectName: "nowPlayingPanel"
        anchors.fill: parent
        visible: item !== null && item.shown
        source: "qrc:/Tonvale/Pages/qml/now_playing/NowPlayingOverlay.qml"
    }
}
