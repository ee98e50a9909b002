import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The song that plays, across the page: its blurred cover behind a dimming layer, the player
// panel, and a header with the close button, the output-device button and the tab bar. The
// page's state lives in its controller, made with the page and gone with it.
Rectangle {
    id: page
    objectName: "nowPlayingPage"
    property var route: ({})
    property var arguments: ({})
    color: "black"

    readonly property bool landscape: CompactPlayerLayout.landscape(width, height)
    // Read from the size, not from the controller: the controller's tab notices also carry
    // the tab indexes the tab bar writes back, which would loop through the titles.
    readonly property bool large: CompactPlayerLayout.large(width, height)
    // The tab titles in the header's order.
    readonly property var tabTitles: !large
        ? [qsTranslate("NowPlayingTab", "Suggestion"), qsTranslate("NowPlayingTab", "Song"),
            qsTranslate("NowPlayingTab", "Lyrics")]
        : landscape ? [qsTranslate("NowPlayingTab", "Suggestion"), qsTranslate("NowPlayingTab", "Lyrics")]
        : [qsTranslate("NowPlayingTab", "Suggestion"), qsTranslate("NowPlayingTab", "Song")]

    NowPlayingController {
        id: controller
    }
    Binding {
        target: controller
        property: "largeLayout"
        value: page.large
    }

    // Closing clears the shell's now-playing flag; a page opened as a route leaves with it.
    function close() {
        MusicBarModel.nowPlayingPanelShown = false
        if (Router.location.indexOf("/now_playing") === 0 && Router.canPop)
            Router.pop()
    }

    ImageSwitcher {
        anchors.fill: parent
        controller: controller.imageSwitcher
    }
    Rectangle {
        objectName: "nowPlayingDimming"
        anchors.fill: parent
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.45)

        CompactPlayerPanel {
            anchors.fill: parent
            anchors.topMargin: 56
            // The music bar lies over the page's lower edge.
            anchors.bottomMargin: 64
            controller: controller
            large: page.large
        }
    }

    Item {
        id: header
        objectName: "nowPlayingHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56

        IconAction {
            objectName: "nowPlayingPageClose"
            x: 8
            y: 4
            width: 48
            height: 48
            iconSource: "qrc:/Tonvale/Shell/assets/icons/arrow_down.svg"
            iconColor: Theme.onSurface
            iconSize: 24
            Accessible.name: qsTr("Close")
            onClicked: page.close()
        }
        OutputDeviceButton {
            anchors.right: parent.right
            anchors.rightMargin: 8
            y: 4 + (48 - height) / 2
        }
        TabBar {
            id: tabBar
            objectName: "nowPlayingTabBar"
            x: page.landscape ? parent.width / 2 : (parent.width - width) / 2
            // The right half in landscape (clear of the output-device button), else centred.
            width: page.landscape ? Math.min(parent.width / 2 - 56, 480)
                : Math.min(parent.width - 2 * 64, 480)
            anchors.verticalCenter: parent.verticalCenter
            background: null
            // It follows the controller's tab; a click on a tab goes to the controller.
            readonly property int chosen: page.large ? controller.twoTabIndex
                : controller.threeTabIndex
            function follow() {
                if (currentIndex !== chosen)
                    setCurrentIndex(chosen)
            }
            onChosenChanged: follow()
            // New tabs (another layout) start the bar over at the first one.
            onCountChanged: Qt.callLater(follow)
            onCurrentIndexChanged: Qt.callLater(follow)
            Component.onCompleted: follow()
            function choose(index) {
                if (page.large)
                    controller.twoTabIndex = index
                else
                    controller.threeTabIndex = index
            }
            Repeater {
                model: page.tabTitles
                TabButton {
                    id: tab
                    required property int index
                    required property string modelData
                    objectName: "nowPlayingTabButton_" + index
                    text: modelData
                    onClicked: tabBar.choose(index)
                    background: null
                    contentItem: Label {
                        text: tab.text
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Theme.onSurface
                        opacity: tab.checked ? 1 : 0.5
                    }
                }
            }
        }
    }
}
