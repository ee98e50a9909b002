import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The tab header of the TV main page: a pill of tab titles over a dark translucent backdrop.
// Arrow Left and Right move between the tabs (key-down only: a held key moves one tab, its
// repeats are not handled and its key-up is consumed); the back key (Escape, Back) asks for the
// exit; Arrow Down, and Left or Right at the first or last tab, go to `keyPassed`. The selected
// tab is white while the bar has the focus and 54 % white, inset by 2, while it has not.
FocusScope {
    id: bar
    property var titles: []
    property int currentIndex: 0
    readonly property bool focused: activeFocus
    signal keyPassed(int key)
    signal backPressed()

    implicitHeight: 36 + 32
    // Spacing of the titles shrinks from 2 to 0 when the bar shows.
    property real titleSpacing: 2
    NumberAnimation on titleSpacing {
        from: 2
        to: 0
        duration: 200
    }

    function isBackKey(key) {
        return key === Qt.Key_Escape || key === Qt.Key_Back
    }

    Keys.onPressed: event => {
        if (event.isAutoRepeat) {
            event.accepted = false
            return
        }
        if (event.key === Qt.Key_Left) {
            if (bar.currentIndex > 0)
                bar.currentIndex -= 1
            else
                bar.keyPassed(event.key)
            event.accepted = true
        } else if (event.key === Qt.Key_Right) {
            if (bar.currentIndex < bar.titles.length - 1)
                bar.currentIndex += 1
            else
                bar.keyPassed(event.key)
            event.accepted = true
        } else if (isBackKey(event.key)) {
            bar.backPressed()
            event.accepted = true
        } else if (event.key === Qt.Key_Down) {
            bar.keyPassed(event.key)
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        event.accepted = !event.isAutoRepeat
    }

    Rectangle {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        width: strip.width + 8
        height: 36 + 8
        radius: 48
        color: Qt.rgba(0, 0, 0, 0.6)
        Row {
            id: strip
            anchors.centerIn: parent
            Repeater {
                model: bar.titles
                delegate: Rectangle {
                    id: tab
                    required property int index
                    required property string modelData
                    readonly property bool selected: index === bar.currentIndex
                    objectName: "tvTab" + index
                    width: label.implicitWidth + 40 + 2 * bar.titleSpacing
                    height: 36
                    radius: 48
                    color: !selected ? "transparent"
                                     : bar.focused ? "white" : Qt.rgba(1, 1, 1, 0.54)
                    border.width: selected && !bar.focused ? 2 : 0
                    border.color: Qt.rgba(0, 0, 0, 0.6)
                    Label {
                        id: label
                        anchors.centerIn: parent
                        text: tab.modelData
                        font.pixelSize: 18
                        color: tab.selected ? "black" : "white"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            bar.currentIndex = tab.index
                            bar.forceActiveFocus()
                        }
                    }
                }
            }
        }
    }
}
