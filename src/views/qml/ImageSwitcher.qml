import QtQuick

// Two stacked pictures that cross-fade over 500 ms when the current one changes.
Item {
    id: root

    property url firstSource
    property url secondSource
    property url fallbackSource
    property bool firstCurrent: true

    Image {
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
