import QtQuick
import Tonvale.Shell
import Tonvale.Views

// The dialog layer above every page: a dimming barrier and the one dialog of DialogHost,
// centred, as a side sheet at the right edge or as a bottom sheet.
Item {
    id: overlay
    objectName: "dialogOverlay"

    readonly property bool tall: width < height
    // "centre", "side" or "bottom".
    readonly property string placement: tall
        ? (DialogHost.centerWhenTall ? "centre" : "bottom")
        : (DialogHost.centerWhenWide ? "centre" : "side")
    property real dragOffsetX: 0
    property real dragOffsetY: 0
    property bool lingering: false
    property real t: DialogHost.isOpen ? 1 : 0

    visible: DialogHost.visible || lingering
    Behavior on t {
        NumberAnimation {
            duration: Theme.dialogAnimationMs
            easing.type: Easing.Bezier
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }

    Connections {
        target: DialogHost
        function onChanged() {
            if (!DialogHost.visible) {
                overlay.lingering = true
                lingerTimer.restart()
            }
        }
    }
    Timer {
        id: lingerTimer
        interval: Theme.dialogAnimationMs
        onTriggered: overlay.lingering = false
    }
    Timer {
        id: settleTimer
        interval: Theme.dialogAnimationMs
        onTriggered: {
            overlay.dragOffsetX = 0
            overlay.dragOffsetY = 0
        }
    }

    // Esc closes the dialog on screen, whichever item has the keyboard.
    Shortcut {
        sequence: StandardKey.Cancel
        enabled: DialogHost.isOpen
        context: Qt.WindowShortcut
        onActivated: DialogHost.close()
    }

    Rectangle {
        id: barrier
        objectName: "dialogBarrier"
        anchors.fill: parent
        color: DialogHost.isOpen ? Qt.rgba(0, 0, 0, 0x61 / 255) : "transparent"
        Behavior on color {
            ColorAnimation { duration: Theme.dialogAnimationMs }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: DialogHost.close()
        }
    }

    Item {
        id: frame
        objectName: "dialogFrame"
        readonly property real shift: (1 - overlay.t) * 50
        opacity: overlay.t
        width: overlay.placement === "side" ? Math.round(overlay.width * 0.4)
             : overlay.placement === "bottom" ? overlay.width
             : Math.min(loader.implicitWidth > 0 ? loader.implicitWidth : 320, overlay.width - 32)
        height: overlay.placement === "side" ? overlay.height
              : overlay.placement === "bottom" ? Math.round(overlay.height / 2)
              : Math.min(loader.implicitHeight > 0 ? loader.implicitHeight : 200, overlay.height - 32)
        x: overlay.placement === "side" ? overlay.width - width + shift + overlay.dragOffsetX
         : (overlay.width - width) / 2
        y: overlay.placement === "side" ? 0
         : overlay.placement === "bottom" ? overlay.height - height + shift + overlay.dragOffsetY
         : (overlay.height - height) / 2 + shift

        // Taps inside the dialog never reach the barrier.
        MouseArea {
            anchors.fill: parent
        }

        Loader {
            id: loader
            objectName: "dialogContent"
            anchors.fill: parent
            property int generation: -1
            property string placement: overlay.placement
        }

        DragHandler {
            id: drag
            enabled: overlay.placement !== "centre" && DialogHost.isOpen
            target: null
            xAxis.enabled: overlay.placement === "side"
            yAxis.enabled: overlay.placement === "bottom"
            property real lastX: 0
            property real lastY: 0
            onActiveChanged: {
                if (active) {
                    settleTimer.stop()
                    lastX = 0
                    lastY = 0
                    return
                }
                const velocity = overlay.placement === "side" ? centroid.velocity.x : centroid.velocity.y
                const offset = overlay.placement === "side" ? overlay.dragOffsetX : overlay.dragOffsetY
                if (velocity > 500 || offset > 100)
                    DialogHost.close()
                settleTimer.restart()
            }
            onTranslationChanged: {
                if (overlay.placement === "side") {
                    const next = overlay.dragOffsetX + translation.x - lastX
                    lastX = translation.x
                    if (next >= 0)
                        overlay.dragOffsetX = next
                } else {
                    const next = overlay.dragOffsetY + translation.y - lastY
                    lastY = translation.y
                    if (next >= 0)
                        overlay.dragOffsetY = next
                }
            }
        }
    }

    function reload() {
        if (!DialogHost.hasContent) {
            loader.source = ""
            return
        }
        if (loader.generation === DialogHost.generation)
            return
        loader.generation = DialogHost.generation
        loader.setSource(DialogHost.contentUrl, DialogHost.contentProperties)
    }
    Connections {
        target: DialogHost
        function onChanged() { overlay.reload() }
    }
    Component.onCompleted: reload()
}
