import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The end of the newest log file, selectable, scrolled to the newest line. Arrow Up and Down
// move it by 100 when the key is released; every other key keeps its app-wide meaning.
PageFrame {
    id: page
    objectName: "logViewerPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Latest Log")
    backgroundColor: Theme.surface

    LogViewerController {
        id: controller
        onTextChanged: Qt.callLater(page.scrollToEnd)
    }
    Component.onCompleted: Qt.callLater(controller.load)

    function scrollToEnd() {
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
    }
    function scrollBy(delta) {
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height,
                                              flick.contentY + delta))
    }

    Flickable {
        id: flick
        objectName: "logScroll"
        anchors.fill: parent
        anchors.bottomMargin: page.musicBarInset
        contentWidth: width
        contentHeight: logText.height + 16
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Component.onCompleted: forceActiveFocus()

        Keys.onReleased: event => {
            if (event.isAutoRepeat)
                return
            if (event.key === Qt.Key_Up) {
                page.scrollBy(-100)
                event.accepted = true
            } else if (event.key === Qt.Key_Down) {
                page.scrollBy(100)
                event.accepted = true
            }
        }

        TextEdit {
            id: logText
            objectName: "logText"
            y: 16
            x: Math.max(16, (flick.width - width) / 2)
            width: Math.min(800, flick.width - 32)
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: controller.text
            color: Theme.onSurface
            selectionColor: Theme.primary
            font.pixelSize: 16
        }
    }
}
