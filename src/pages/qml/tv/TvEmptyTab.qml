import QtQuick
import QtQuick.Controls
import Tonvale.Views

// A tab of the TV main page whose content comes later: the plain empty state under the
// header. Its keys go back to the main page (Arrow Up and the back key to the header, Left and
// Right to the neighbouring tabs).
FocusScope {
    id: tab
    property real topInset: 0
    signal keyPassed(int key)
    // The key that went down here: only its release is passed on.
    property int pendingKey: -1

    Keys.onPressed: event => {
        if (!event.isAutoRepeat)
            tab.pendingKey = event.key
    }
    Keys.onReleased: event => {
        if (event.isAutoRepeat)
            return
        event.accepted = true
        if (tab.pendingKey !== event.key)
            return
        tab.pendingKey = -1
        tab.keyPassed(event.key)
    }

    Item {
        id: box
        anchors.fill: parent
        anchors.topMargin: tab.topInset
        focus: true
        activeFocusOnTab: true
        EmptyStateView {
            anchors.centerIn: parent
        }
    }
}
