import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The library list in the TV layout: an add button on top (the connect page, to add a server)
// and the configured servers below it, the one in use marked "Using". Enter or Arrow Right on
// a server opens its library page; Arrow Up from the list goes to the add button, Arrow Down
// from there back to the list.
FocusScope {
    id: view
    objectName: "tvLibraryList"

    LibraryListController { id: libraries }

    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === view)
            Qt.callLater(() => listArea.forceActiveFocus())
    }
    function openRow(row) {
        if (row >= 0 && row < libraries.rows.length)
            Router.pushNamed("librarySettings", {"id": libraries.rows[row].id})
    }

    TvFocusArea {
        id: topBar
        objectName: "tvLibraryTopBar"
        x: 16
        width: parent.width - 32
        height: 48
        onEntered: addButton.forceActiveFocus()
        onKeyReleased: event => {
            if (event.key === Qt.Key_Down) {
                listArea.forceActiveFocus()
                event.accepted = true
            }
        }
        TvButton {
            id: addButton
            objectName: "tvAddLibraryButton"
            focus: true
            text: qsTr("Add")
            iconSource: "qrc:/Tonvale/Shell/assets/icons/add.svg"
            onClicked: LoginPageSwitch.showForAdding()
        }
    }

    TvFocusArea {
        id: listArea
        objectName: "tvLibraryRowsArea"
        anchors.top: topBar.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        onEntered: rows.forceActiveFocus()
        onKeyReleased: event => {
            console.debug("keyboardKey: " + event.key)
            if (event.key === Qt.Key_Right) {
                view.openRow(rows.currentIndex)
                event.accepted = true
            } else if (event.key === Qt.Key_Up) {
                topBar.forceActiveFocus()
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                       || event.key === Qt.Key_Select) {
                view.openRow(rows.currentIndex)
                event.accepted = true
            }
        }
        ListView {
            id: rows
            // The focus lands on a row: the first while none is current.
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            objectName: "tvLibraryRows"
            anchors.fill: parent
            focus: true
            clip: true
            spacing: 4
            model: libraries.rows
            keyNavigationEnabled: true
            delegate: Rectangle {
                id: row
                required property int index
                required property var modelData
                readonly property bool focused: ListView.isCurrentItem && rows.activeFocus
                objectName: "tvLibraryRow"
                width: rows.width
                height: 56
                color: focused ? "white" : Qt.rgba(1, 1, 1, 0.08)
                Image {
                    id: logo
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    fillMode: Image.PreserveAspectFit
                    sourceSize: Qt.size(30, 30)
                    source: row.modelData.logo
                }
                Label {
                    anchors.left: logo.right
                    anchors.leftMargin: 12
                    anchors.right: usingLabel.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    color: row.focused ? "black" : "white"
                    elide: Text.ElideRight
                }
                Label {
                    id: usingLabel
                    objectName: "tvUsingLabel"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.modelData.using
                    text: row.modelData.using ? qsTr("Using") : ""
                    color: row.focused ? "black" : "white"
                    opacity: 0.8
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.openRow(row.index)
                }
            }
        }
    }
}
