import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The output-device button (music bar, now-playing page): opens the picker, which searches
// the network for renderers while it is shown.
HoverTooltip {
    id: root
    objectName: "outputDeviceButton"
    readonly property OutputDevicePicker picker: OutputDevicePicker {}
    text: qsTr("Output Device")
    IconAction {
        iconSource: "../assets/icons/output_device.svg"
        iconColor: Theme.onSurface
        onClicked: root.picker.open()
    }
}
