import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The desktop shell: the custom background (default theme type only), the resizable sidebar
// (210 to 400) beside the page area with the music bar over its bottom edge, the now-playing
// panel, and the connect page while no server is set up and one was asked for.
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

    // The now-playing panel covers the window while it is shown; its page comes with the
    // now-playing pages. Its top bar holds the close button, the output-device button and the
    // mini-window button; its last row is the music bar.
    Rectangle {
        id: nowPlayingPanel
        objectName: "nowPlayingPanel"
        anchors.fill: parent
        visible: MusicBarModel.nowPlayingPanelShown
        color: Theme.background
        Loader {
            anchors.fill: parent
            anchors.bottomMargin: 64
            active: parent.visible
            source: "qrc:/Tonvale/Pages/qml/PlaceholderPage.qml"
            // The panel's own top bar stands in for a page toolbar: none is drawn under it.
            onLoaded: {
                item.route = { "name": "nowPlaying", "location": "/now_playing" }
                item.title = ""
            }
        }
        RowLayout {
            objectName: "nowPlayingTopBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 90
            anchors.rightMargin: 16
            anchors.topMargin: 12
            spacing: 8
            IconAction {
                objectName: "nowPlayingCloseButton"
                iconSource: "../assets/icons/arrow_down.svg"
                iconColor: hovered ? Theme.onSurface
                                   : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.6)
                iconSize: 22
                hoverEnabled: true
                Accessible.name: qsTr("Close")
                onClicked: MusicBarModel.nowPlayingPanelShown = false
            }
            Item {
                Layout.fillWidth: true
            }
            // Only while the panel shows: the picker lives with the panel's top bar.
            Loader {
                objectName: "nowPlayingOutputDevice"
                active: nowPlayingPanel.visible
                sourceComponent: OutputDeviceButton {}
            }
            IconAction {
                objectName: "nowPlayingMiniWindowButton"
                iconSource: "../assets/icons/mini_window.svg"
                iconColor: Theme.onSurface
                iconSize: 20
                hoverEnabled: true
                Accessible.name: "MiniWindow"
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: qsTr("Mini Window")
                onClicked: WindowBloc.enterMiniWindow()
            }
        }
        CoverAccentBackground {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 64
            inShell: false
        }
    }
}
