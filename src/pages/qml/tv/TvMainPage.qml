import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The page of "/" in the TV layout: five tabs worked with a remote (or the arrow, Enter and
// Escape keys): a tab header across the top that slides away on request, and the selected
// tab's page under it. Arrow Down on the header goes into the page; the pages hand the keys
// they do not use back through `handleTabKeys`; the back key on the header asks for the exit.
FocusScope {
    id: page
    objectName: "tvMainPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias tabBar: tabBar
    readonly property alias currentIndex: tabBar.currentIndex
    property bool headerHidden: false
    property real headerHeight: 0
    readonly property var titles: [qsTr("Playing"), qsTr("Discover"), qsTr("Libraries"),
        qsTr("Search"), qsTr("Settings")]
    focus: true

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    // The tab pages are made when first shown, then kept.
    property var shown: [false, true, false, false, false]
    function tabScope(index) {
        return scopes.itemAt(index)
    }
    // Arrow Up (or the back key) to the header; Left and Right to the neighbouring tab and
    // the header; nothing at the first or last tab.
    function handleTabKeys(key) {
        if (key === Qt.Key_Up) {
            tabBar.forceActiveFocus()
        } else if (key === Qt.Key_Left) {
            if (tabBar.currentIndex >= 1) {
                tabBar.currentIndex -= 1
                tabBar.forceActiveFocus()
            }
        } else if (key === Qt.Key_Right) {
            if (tabBar.currentIndex < titles.length - 1) {
                tabBar.currentIndex += 1
                tabBar.forceActiveFocus()
            }
        } else if (key === Qt.Key_Escape || key === Qt.Key_Back) {
            if (!tabBar.activeFocus)
                tabBar.forceActiveFocus()
        }
    }
    // The focus into a tab page: the item at the kept position, else the last one; the first
    // without a kept position, unless something inside has the focus already.
    function focusTabPage(items, kept) {
        if (items.length === 0)
            return
        if (kept === undefined || kept === null || kept < 0) {
            for (let i = 0; i < items.length; ++i) {
                if (items[i].activeFocus)
                    return
            }
            items[0].forceActiveFocus()
            return
        }
        items[Math.min(kept, items.length - 1)].forceActiveFocus()
    }
    // The exit question, or closing the dialog that is shown.
    function toggleExitConfirmation() {
        if (DialogHost.isOpen) {
            DialogHost.close()
            return
        }
        DialogHost.open("ConfirmDialog", {
            "type": 2,
            "title": qsTr("Tips"),
            "message": qsTr("Do you want to stop playing and exit the application?"),
            "confirmText": qsTr("Exit"),
            "cancelText": qsTr("Background Playback"),
            "onConfirm": () => ExitSequence.exitApplication()
        }, true, true)
    }
    // A hide request of the Playing tab, ignored while the tabs change.
    function setHeaderHidden(hidden) {
        if (!tabChange.running)
            page.headerHidden = hidden
    }

    Timer {
        id: tabChange
        interval: 200
    }

    Repeater {
        id: scopes
        model: 5
        delegate: FocusScope {
            id: scope
            required property int index
            objectName: "tvTabPage" + index
            anchors.fill: parent
            visible: index === tabBar.currentIndex
            onActiveFocusChanged: {
                if (activeFocus && loader.item && !loader.item.activeFocus)
                    loader.item.forceActiveFocus()
            }
            Loader {
                id: loader
                anchors.fill: parent
                focus: true
                onLoaded: item.focus = true
                active: page.shown[scope.index]
                sourceComponent: [playingTab, discoverTab, librariesTab, searchTab,
                    settingsTab][scope.index]
            }
        }
    }

    Component {
        id: playingTab
        NowPlayingTabPage {
            objectName: "tvPlayingTab"
            embedded: true
            topInset: page.headerHeight
            immersiveAllowed: tabBar.currentIndex === 0
            onImmersiveChanged: page.setHeaderHidden(immersive)
            onBack: tabBar.forceActiveFocus()
        }
    }
    Component {
        id: discoverTab
        HomeTvPage {
            topInset: page.headerHeight
            mainPage: page
        }
    }
    Component {
        id: librariesTab
        TvLibrariesTab {
            topInset: page.headerHeight
            mainPage: page
        }
    }
    Component {
        id: searchTab
        TvSearchTab {
            topInset: page.headerHeight
            mainPage: page
        }
    }
    Component {
        id: settingsTab
        TvSettingsTab {
            topInset: page.headerHeight
            mainPage: page
        }
    }

    FocusScope {
        id: header
        objectName: "tvHeader"
        focus: true
        anchors.left: parent.left
        anchors.right: parent.right
        y: page.headerHidden ? -height : 0
        height: tabBar.implicitHeight
        Behavior on y {
            NumberAnimation { duration: 200 }
        }
        onHeightChanged: page.headerHeight = height
        Component.onCompleted: page.headerHeight = height
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
                page.toggleExitConfirmation()
                event.accepted = true
            }
        }
        TvTabBar {
            id: tabBar
            objectName: "tvTabBar"
            anchors.fill: parent
            titles: page.titles
            currentIndex: 1
            focus: true
            onCurrentIndexChanged: {
                tabChange.restart()
                const shown = page.shown.slice()
                shown[currentIndex] = true
                page.shown = shown
            }
            onBackPressed: page.toggleExitConfirmation()
            onKeyPassed: key => {
                if (key === Qt.Key_Down)
                    page.tabScope(tabBar.currentIndex).forceActiveFocus()
            }
        }
        HomeLoadingIndicator {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
