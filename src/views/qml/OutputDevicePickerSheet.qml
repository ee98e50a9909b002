import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The output devices: this computer first, then the renderers of the network; the connected
// one is marked. A choice switches the output and closes the sheet.
DialogSheet {
    id: sheet
    objectName: "outputDevicePickerSheet"
    property string placement: "side"
    property var picker: null
    showDragHandle: true

    header: Row {
        x: 16
        width: sheet.width - 32
        height: 44
        spacing: 8
        Label {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - busyIndicator.width - 8
            text: qsTr("Output Device")
            font.bold: true
            font.pixelSize: Theme.fontSizeTitle
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        BusyIndicator {
            id: busyIndicator
            objectName: "outputDeviceSearching"
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            running: sheet.picker ? sheet.picker.busy : false
        }
    }

    ListView {
        objectName: "outputDeviceList"
        anchors.fill: parent
        clip: true
        model: sheet.picker ? sheet.picker.devices : []
        delegate: ItemDelegate {
            required property var modelData
            width: ListView.view.width
            height: 48
            onClicked: {
                if (sheet.picker)
                    sheet.picker.choose(modelData.id)
                DialogHost.close()
            }
            contentItem: Row {
                spacing: 12
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 40
                    text: modelData.name
                    textFormat: Text.PlainText
                    color: modelData.connected ? Theme.primary : Theme.onSurface
                    font.bold: modelData.connected
                    elide: Text.ElideRight
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: modelData.connected
                    text: "✓"
                    textFormat: Text.PlainText
                    color: Theme.primary
                }
            }
        }
    }
}
