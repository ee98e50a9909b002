import QtQuick
import Tonvale.Views

// Two stacked pictures, each filling the area (cropped, centred), that cross-fade over 500 ms
// when the current one changes. Given a `controller` (the now-playing backdrop), its two slots,
// its default background and which slot shows; otherwise the three sources and the flag below.
Item {
    id: root
    objectName: "imageSwitcher"

    property ImageSwitcherController controller: null
    property url firstSource: controller ? controller.slotA : ""
    property url secondSource: controller ? controller.slotB : ""
    property url fallbackSource: controller ? controller.defaultBackground : ""
    property bool firstCurrent: controller ? controller.showingA : true

    Image {
        objectName: "imageSwitcherFirst"
        anchors.fill: parent
        source: root.firstSource.toString().length > 0 ? root.firstSource : root.fallbackSource
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        opacity: root.firstCurrent ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 500 }
        }
    }
    Image {
        objectName: "imageSwitcherSecond"
        anchors.fill: parent
        source: root.secondSource.toString().length > 0 ? root.secondSource : root.fallbackSource
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        opacity: root.firstCurrent ? 0 : 1
        Behavior on opacity {
            NumberAnimation { duration: 500 }
        }
    }
}
