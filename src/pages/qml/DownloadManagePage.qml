import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The downloads page: the toolbar with Pause All / Start All and Cancel All, one row per
// listed task (a tap pauses or resumes it, the button at its end cancels it), or the empty
// page when nothing is listed.
Rectangle {
    id: page
    objectName: "downloadManagePage"
    property var route: ({})
    property var arguments: ({})
    // The space the music bar keeps at the bottom of the window.
    property real bottomInset: 0
    readonly property alias model: tasks
    color: Theme.surface

    DownloadManageModel {
        id: tasks
    }

    RowLayout {
        id: toolbar
        objectName: "downloadToolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Theme.spacing * 2
        anchors.rightMargin: Theme.spacing * 2
        height: Theme.toolbarHeight
        spacing: Theme.spacing

        Label {
            Layout.fillWidth: true
            text: qsTr("Download Manage")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
            elide: Text.ElideRight
        }
        Button {
            objectName: "toggleAllButton"
            flat: true
            palette.windowText: Theme.primary
            text: tasks.activeCount > 0 ? qsTr("Pause All") : qsTr("Start All")
            onClicked: tasks.toggleAll()
        }
        Button {
            objectName: "cancelAllButton"
            flat: true
            palette.windowText: Theme.primary
            text: qsTr("Cancel All")
            onClicked: tasks.cancelAll()
        }
    }

    ListView {
        id: list
        objectName: "downloadList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.bottomInset
        clip: true
        visible: tasks.count > 0
        model: tasks
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property int index
            required property int position
            required property string title
            required property string status
            required property string taskId
            width: ListView.view.width
            height: 56
            topPadding: 0
            bottomPadding: 0
            leftPadding: Theme.spacing * 2
            rightPadding: Theme.spacing * 2
            onClicked: tasks.toggle(row.index)

            contentItem: RowLayout {
                spacing: Theme.spacing * 2
                Label {
                    Layout.preferredWidth: 32
                    horizontalAlignment: Text.AlignHCenter
                    text: row.position
                    color: Theme.onSurfaceVariant
                    font.pixelSize: Theme.fontSizeBody
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "taskTitle"
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        font.pixelSize: Theme.fontSizeBody
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        objectName: "taskStatus"
                        Layout.fillWidth: true
                        text: row.status
                        color: Theme.onSurfaceVariant
                        font.pixelSize: Theme.fontSizeSmall
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                IconAction {
                    objectName: "cancelTaskButton"
                    iconSource: "qrc:/Tonvale/Views/assets/icons/clear.svg"
                    iconColor: Theme.onSurfaceVariant
                    iconSize: 20
                    onClicked: tasks.cancel(row.index)
                }
            }
            background: Rectangle {
                color: row.hovered ? Theme.surfaceVariant : "transparent"
            }
        }
    }

    Column {
        objectName: "emptyDownloads"
        visible: tasks.count === 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: (toolbar.height - page.bottomInset) / 2
        spacing: Theme.spacing * 2
        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Tonvale/Views/assets/icons/download.svg"
            sourceSize: Qt.size(96, 96)
            width: 96
            height: 96
            color: Theme.onSurfaceVariant
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No download task")
            color: Theme.onSurfaceVariant
            font.pixelSize: Theme.fontSizeTitle
        }
    }
}
