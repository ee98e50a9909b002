import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The whole lyric text of one song, with its offset baked into the time tags and the
// translation on lines of its own when chosen; "Save Changes" stores it as the song's lyric.
// While the song plays, its lyric also scrolls in sync above the text.
PageFrame {
    id: page
    objectName: "lyricTextPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller

    title: qsTr("Lyrics")
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            objectName: "lyricTextCopy"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Copy")
            onClicked: controller.copy()
        },
        Button {
            id: moreButton
            objectName: "lyricTextMore"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("More")
            onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
            Menu {
                id: moreMenu
                objectName: "lyricTextMenu"
                MenuItem {
                    objectName: "lyricTextApplyOffset"
                    text: controller.applyOffset ? qsTr("Cancel Apply Lyrics Offset")
                                                 : qsTr("Apply Lyrics Offset")
                    onTriggered: controller.toggleApplyOffset()
                }
                MenuItem {
                    objectName: "lyricTextSeparate"
                    text: controller.separateTranslation ? qsTr("Cancel Separate Translation")
                                                         : qsTr("Separate Translation")
                    onTriggered: controller.toggleSeparateTranslation()
                }
                MenuItem {
                    objectName: "lyricTextTranslate"
                    text: controller.showTranslation ? qsTr("Cancel Translate Lyrics")
                                                     : qsTr("Translate Lyrics")
                    onTriggered: controller.toggleTranslation()
                }
                MenuItem {
                    objectName: "lyricTextSave"
                    text: qsTr("Save Changes")
                    enabled: controller.loaded
                    onTriggered: controller.save()
                }
            }
        }
    ]

    LyricTextPageController {
        id: controller
        itemId: page.arguments.id === undefined || page.arguments.id === null ? "" : page.arguments.id
        Component.onCompleted: Qt.callLater(load)
    }

    LyricView {
        id: syncedView
        objectName: "lyricTextSynced"
        visible: controller.isPlaying
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: visible ? parent.height * 0.45 : 0
    }

    ScrollView {
        id: scroller
        objectName: "lyricTextScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: syncedView.bottom
        anchors.bottom: parent.bottom
        contentWidth: availableWidth
        focus: true
        Keys.onDownPressed: ScrollBar.vertical.position = Math.min(1 - ScrollBar.vertical.size,
            ScrollBar.vertical.position + 100 / Math.max(1, lyricText.implicitHeight))
        Keys.onUpPressed: ScrollBar.vertical.position = Math.max(0,
            ScrollBar.vertical.position - 100 / Math.max(1, lyricText.implicitHeight))

        TextEdit {
            id: lyricText
            objectName: "lyricTextBody"
            width: Math.min(800, scroller.availableWidth - 32)
            x: (scroller.availableWidth - width) / 2
            topPadding: 16
            bottomPadding: 16
            text: controller.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            color: Theme.onSurface
            font.pixelSize: 16
        }
    }
}
