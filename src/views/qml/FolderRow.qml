import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// One music folder of the folder list: its icon and name; pressing it opens its songs.
AbstractButton {
    id: root

    property string folderId
    property string folderName
    property bool opens: true

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 400
    implicitHeight: Math.max(26, nameText.implicitHeight) + 16
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    activeFocusOnTab: true
    onClicked: {
        if (opens)
            SongRowActions.openFolder(folderId, folderName);
    }
    // Its row in the list, so it scrolls into view when it takes the focus.
    property int index: -1
    onActiveFocusChanged: {
        if (activeFocus && ListView.view && index >= 0)
            ListView.view.positionViewAtIndex(index, ListView.Contain);
    }

    background: Rectangle {
        radius: 8
        color: root.hovered || root.activeFocus ? Theme.surfaceVariant : "transparent"
    }
    contentItem: Row {
        spacing: 16
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26
            sourceSize: Qt.size(26, 26)
            source: "qrc:/Tonvale/Views/assets/icons/folder.svg"
            color: Theme.primary
        }
        Text {
            id: nameText
            anchors.verticalCenter: parent.verticalCenter
            width: root.availableWidth - 42
            text: root.folderName
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 16
            color: Theme.onSurface
        }
    }
}
