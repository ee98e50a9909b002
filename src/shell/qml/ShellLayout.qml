import QtQuick
import QtQuick.Controls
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
            MusicBar {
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
    // now-playing pages, its last row is the music bar.
    Rectangle {
        objectName: "nowPlayingPanel"
        anchors.fill: parent
        visible: MusicBarModel.nowPlayingPanelShown
        color: Theme.background
        Loader {
            anchors.fill: parent
            anchors.bottomMargin: 64
            active: parent.visible
            source: "qrc:/Tonvale/Pages/qml/PlaceholderPage.qml"
            onLoaded: item.route = { "name": "nowPlaying", "location": "/now_playing" }
        }
        MusicBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 64
            inShell: false
        }
    }

    // The connect page, until the login pages bring their own: a placeholder naming it.
    Rectangle {
        objectName: "connectPage"
        anchors.fill: parent
        visible: Sidebar.connectPageShown
        color: Theme.background
        Loader {
            anchors.fill: parent
            active: parent.visible
            source: "qrc:/Tonvale/Pages/qml/PlaceholderPage.qml"
            onLoaded: item.route = { "name": "connect", "location": "" }
        }
        IconAction {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            iconSource: "../assets/icons/close.svg"
            iconColor: Theme.onSurface
            Accessible.name: qsTr("Close")
            onClicked: Sidebar.connectPageShown = false
        }
    }
}
