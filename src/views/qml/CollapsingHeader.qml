import QtQuick
import Tonvale.Views

// A header pinned over a scrolling list that shrinks from its largest to its smallest height as
// the list scrolls; its content gets the expansion fraction (1 expanded, 0 collapsed).
Rectangle {
    id: root

    property Flickable flickable
    property real minimumHeight: 56
    property real maximumHeight: 200
    property real topInset: 0
    property Component content
    readonly property real progress: ControlMath.collapseProgress(
        flickable ? Math.max(0, flickable.contentY - flickable.originY) : 0, minimumHeight, maximumHeight)
    readonly property real expansion: 1 - progress

    width: parent ? parent.width : 0
    height: topInset + minimumHeight + (Math.max(maximumHeight, minimumHeight) - minimumHeight) * expansion
    z: 1

    Loader {
        anchors.fill: parent
        anchors.topMargin: root.topInset
        sourceComponent: root.content
        property real expansion: root.expansion
    }
}
