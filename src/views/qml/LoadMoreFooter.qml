import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// The footer of a paged list: loading, a failed page, or the end of the list between two short
// lines; the list's status decides (PagedListStatus).
Item {
    id: root

    property int status: 0 // PagedListStatus.idle
    property bool withBottomInset: true
    // The space the list leaves under its last row for the music bar.
    property real bottomInset: 76
    // The quote of the day, when the shell has one.
    property string quote: ListEndTips.quote
    readonly property bool isBusy: SongRowActions.footerBusy(status)
    readonly property bool isError: SongRowActions.footerError(status)
    readonly property string endText: quote.length > 0 ? quote
        : (SongRowActions.listEndingTips.length > 0 ? SongRowActions.listEndingTips : qsTr("No more data"))
    readonly property color tint: Theme.onSurfaceVariant
    // The list it ends, and whether this footer lies within its view and the window is shown:
    // the spinner turns only then (a long list keeps its footer built far below the rows in
    // sight, where each turn would still cost a frame).
    readonly property Item view: ListView.view ? ListView.view : (GridView.view ? GridView.view : null)
    readonly property bool inSight: Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized
        && (!view || (y + height > view.contentY && y < view.contentY + view.height))

    signal retry()

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 400
    height: 16 + content.height + 16 + (withBottomInset ? bottomInset : 0)

    Row {
        id: content
        y: 16
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        height: Math.max(20, message.implicitHeight)

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 1
            color: root.tint
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 5
            IconImage {
                visible: root.isError
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                sourceSize: Qt.size(16, 16)
                source: "qrc:/Tonvale/Views/assets/icons/error.svg"
                color: root.tint
            }
            BusyIndicator {
                objectName: "loadMoreSpinner"
                visible: !root.isError && root.isBusy
                running: visible && root.inSight
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                padding: 0
            }
            Text {
                id: message
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, root.width - 150)
                text: root.isError ? qsTr("Load Error") : (root.isBusy ? qsTr("Loading...") : root.endText)
                elide: Text.ElideRight
                font.pixelSize: 12
                color: root.tint
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 50
            height: 1
            color: root.tint
        }
    }
    MouseArea {
        anchors.fill: content
        enabled: root.isError
        onClicked: root.retry()
    }
}
