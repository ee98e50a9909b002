import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// A sheet with a title, a text body and one wide button (the update dialog): shown through
// DialogHost with centerWhenWide. The button closes the sheet with true, unless
// `closesOnAction` is off (the sheet then stays until it is dismissed).
DialogSheet {
    id: sheet
    objectName: "actionSheet"

    property string title
    property string bodyText
    property string actionLabel
    property color actionColor: Theme.primary
    property color actionTextColor: Theme.onPrimary
    property bool closesOnAction: true
    signal action()

    allCorners: true
    implicitHeight: Math.max(300, (parent ? parent.height : 600) / 2)
    focus: true
    Component.onCompleted: button.forceActiveFocus()

    header: Label {
        width: parent.width
        height: 44
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: sheet.title
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.bold: true
        font.pointSize: 16
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Flickable {
            id: body
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: button.top
            anchors.bottomMargin: 8
            contentHeight: bodyLabel.height + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Label {
                id: bodyLabel
                y: 16
                width: body.width
                text: sheet.bodyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.onSurface
                font.pointSize: 16
                lineHeight: 1.8
            }
        }
        Button {
            id: button
            objectName: "actionButton"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            topPadding: 8
            bottomPadding: 8
            contentItem: Label {
                text: sheet.actionLabel
                horizontalAlignment: Text.AlignHCenter
                font.pointSize: 20
                color: button.activeFocus ? "black" : sheet.actionTextColor
            }
            background: Rectangle {
                radius: 20
                color: button.activeFocus ? "white" : sheet.actionColor
            }
            onClicked: {
                sheet.action()
                if (sheet.closesOnAction)
                    DialogHost.close(true)
            }
        }
    }
}
