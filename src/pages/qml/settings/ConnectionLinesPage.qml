import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// One server's lines: which one is in use, a tap switches after a connection test, the
// user's lines can be edited, given their own quality, deleted and dragged into a new order.
Rectangle {
    id: page
    objectName: "connectionLinesPage"
    property var route: ({})
    property var arguments: ({})
    readonly property var controller: page.arguments.extra || null
    color: Theme.surface

    function openEdit(url) {
        const query = url ? "?url=" + encodeURIComponent(url) : ""
        Router.push("/settings/host/edit" + query, page.controller)
    }

    Row {
        id: header
        x: 24
        y: 16
        width: parent.width - 48
        height: 44
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - addButton.width
            text: qsTr("Connection")
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
            elide: Text.ElideRight
        }
        Button {
            id: addButton
            objectName: "addLineButton"
            text: qsTr("Add")
            onClicked: page.openEdit("")
        }
    }

    ListView {
        id: list
        objectName: "connectionLines"
        anchors.top: header.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 76
        clip: true
        spacing: 4
        model: page.controller ? page.controller.lines : []
        moveDisplaced: Transition {
            NumberAnimation { properties: "y"; duration: 150 }
        }

        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: 64
            onClicked: page.controller.switchToLine(modelData.key)
            background: Rectangle {
                radius: Theme.radius
                color: row.hovered ? Theme.surfaceVariant : Theme.background
            }
            contentItem: Item {
                Label {
                    id: grip
                    objectName: "dragHandle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    text: "\u2261"
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 20
                    DragHandler {
                        id: drag
                        target: null
                        yAxis.enabled: true
                        xAxis.enabled: false
                        property int lastIndex: row.index
                        onActiveChanged: {
                            if (!active)
                                page.controller.applyOrder(row.modelData.key)
                        }
                        onTranslationChanged: {
                            const target = Math.max(0, Math.min(list.count - 1,
                                row.index + Math.round(translation.y / (row.height + list.spacing))))
                            if (target !== row.index) {
                                const other = list.model[target]
                                if (other)
                                    page.controller.moveLine(row.modelData.key, other.key)
                            }
                        }
                    }
                }
                Column {
                    anchors.left: grip.right
                    anchors.leftMargin: 10
                    anchors.right: marks.left
                    anchors.verticalCenter: parent.verticalCenter
                    Label {
                        width: parent.width
                        text: row.modelData.url
                        textFormat: Text.PlainText
                        color: Theme.onSurface
                        maximumLineCount: 2
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        text: row.modelData.subtitle
                        textFormat: Text.PlainText
                        color: Theme.onSurfaceVariant
                        font.pixelSize: Theme.fontSizeSmall
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: marks
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Label {
                        objectName: "inUseMark"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.modelData.inUse
                        text: "\u2714"
                        color: "#4caf50"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.modelData.cellularPreferred
                        text: "\u25b2"
                        color: "#ff9800"
                    }
                    ToolButton {
                        visible: row.modelData.canModify
                        text: "\u22ee"
                        onClicked: menu.popup()
                        Menu {
                            id: menu
                            MenuItem {
                                text: qsTr("Edit")
                                onTriggered: page.openEdit(row.modelData.url)
                            }
                            MenuItem {
                                text: qsTr("Online Music Quality")
                                onTriggered: Router.pushNamed("libraryHostAudioQualitySettings",
                                    { "id": page.controller.serverId, "host": row.modelData.url })
                            }
                            MenuItem {
                                text: qsTr("Delete")
                                enabled: !row.modelData.inUse
                                palette.windowText: Theme.danger
                                onTriggered: {
                                    if (page.controller.deleteLine(row.modelData.url))
                                        ToastHost.showSuccessToast(qsTr("Delete Success"))
                                    else
                                        ToastHost.showErrorToast(qsTr("Delete failed"))
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
