import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The "Settings" tab of the TV main page: the settings page in its TV layout under the tab
// header. Up on its first row, Left and Right, and the back key go to the main page's tab
// handling (the back key only when it went down here: the one that closed a settings page
// comes up here too).
FocusScope {
    id: tab
    objectName: "tvSettingsTab"
    property real topInset: 0
    property var mainPage: null
    property int pendingKey: -1

    function passToHeader(key) {
        if (tab.mainPage)
            tab.mainPage.handleTabKeys(key)
    }
    function isPassedKey(key) {
        return key === Qt.Key_Escape || key === Qt.Key_Back || key === Qt.Key_Left
            || key === Qt.Key_Right
    }

    Keys.onPressed: event => {
        if (!event.isAutoRepeat && tab.isPassedKey(event.key)) {
            tab.pendingKey = event.key
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        if (event.isAutoRepeat || !tab.isPassedKey(event.key))
            return
        event.accepted = true
        const pressedHere = tab.pendingKey === event.key
        tab.pendingKey = -1
        if (pressedHere)
            tab.passToHeader(event.key)
    }

    SettingsPage {
        id: settings
        anchors.fill: parent
        focus: true
        inTab: true
        listTopInset: tab.topInset + 20
        onKeyPassed: key => tab.passToHeader(key)
    }
}
