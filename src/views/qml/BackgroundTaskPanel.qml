import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// Every running background task, one row each; a row with a page opens it.
DialogSheet {
    id: panel
    objectName: "backgroundTaskPanel"
    property string placement: "side"
    showDragHandle: true

    header: Label {
        x: 16
        width: panel.width - 32
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Background Task")
        font.bold: true
        font.pixelSize: Theme.fontSizeTitle
        color: Theme.onSurface
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }

    ListView {
        anchors.fill: parent
        clip: true
        model: BackgroundTasks.panelRows
        delegate: ItemDelegate {
            required property var modelData
            width: ListView.view.width
            height: 56
            onClicked: if (modelData.route.length > 0) BackgroundTasks.openRoute(modelData.route)
            contentItem: Row {
                spacing: 12
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    radius: 6
                    color: modelData.started ? Theme.success : Theme.warning
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 60
                    Label {
                        width: parent.width
                        text: modelData.title
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        text: modelData.subtitle
                        textFormat: Text.PlainText
                        color: Theme.onSurfaceVariant
                        font.pixelSize: Theme.fontSizeSmall
                        elide: Text.ElideRight
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: modelData.route.length > 0
                    text: "\u203A"
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 20
                }
            }
        }
    }
}
