import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// A long text read in full: selectable, in a centred column at most 800 wide; the Up and Down
// arrow keys scroll it by 100.
PageFrame {
    id: page
    objectName: "textViewerPage"
    property var route: ({})
    property var arguments: ({})

    title: page.arguments.title || ""
    backgroundColor: Theme.surface

    Flickable {
        id: scroller
        objectName: "textViewerScroll"
        anchors.fill: parent
        clip: true
        focus: true
        contentWidth: width
        contentHeight: body.implicitHeight + 32 + page.musicBarInset
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Component.onCompleted: forceActiveFocus()

        function scrollBy(delta) {
            const end = Math.max(0, contentHeight - height);
            contentY = Math.max(0, Math.min(end, contentY + delta));
        }
        Keys.onDownPressed: scrollBy(100)
        Keys.onUpPressed: scrollBy(-100)

        TextEdit {
            id: body
            objectName: "textViewerBody"
            x: (scroller.width - width) / 2
            y: 16
            width: Math.min(800, scroller.width - 32)
            text: page.arguments.text || ""
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            font.pixelSize: 16
            color: Theme.onSurface
        }
    }
}
