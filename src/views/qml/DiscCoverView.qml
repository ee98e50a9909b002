import QtQuick
import Qt5Compat.GraphicalEffects
import QtQuick.Layouts

// The playing song's cover in the middle of the now-playing views: a turning disc (`circle`)
// or a square with rounded corners, centred in the largest square that fits above `below`.
// `angle` is the disc's turn in degrees; the square ignores it. Given a `rotationState` (the
// controller's: 0 back at the start, 1 turning once per 20 seconds, 2 stopped where it is) the
// view turns the disc itself.
ColumnLayout {
    id: root
    objectName: "discCoverView"

    // The cover; callers pass the app icon when the song has none.
    property url image: "qrc:/Tonvale/Shell/assets/icons/app_icon.svg"
    property bool circle: true
    property real angle: 0
    property int rotationState: -1
    property Component below: null

    // The disc turns only where it can be seen; out of sight (another page, the window hidden
    // or minimised) it waits where it is, as when paused.
    readonly property bool seen: visible && Window.visibility !== Window.Hidden
        && Window.visibility !== Window.Minimized

    NumberAnimation {
        id: turning
        objectName: "discTurning"
        target: root
        property: "angle"
        from: 0
        to: 360
        duration: 20000
        loops: Animation.Infinite
        running: root.rotationState === 1 || root.rotationState === 2
        paused: running && (root.rotationState === 2 || !root.seen)
    }
    onRotationStateChanged: if (rotationState === 0) angle = 0

    spacing: 0

    Item {
        id: area
        objectName: "discCoverArea"
        Layout.fillWidth: true
        Layout.fillHeight: true
        readonly property real size: Math.max(0, Math.min(width, height))

        // The disc: d = size - 48, e = d - 20.
        Item {
            id: disc
            objectName: "discCoverDisc"
            readonly property real d: Math.max(0, area.size - 48)
            readonly property real e: Math.max(0, d - 20)
            visible: root.circle && area.height > 0 && d > 0
            width: d
            height: d
            anchors.centerIn: parent
            rotation: root.angle

            // Outer ring.
            Rectangle {
                x: 9 / 2
                y: 9 / 2
                width: disc.d - 9
                height: disc.d - 9
                radius: width / 2
                color: Qt.rgba(1, 1, 1, 0.24)
            }
            // Inner ring: its shadow (black at 0.26, spread 2, blurred 4) as a soft band.
            Rectangle {
                x: 10 - 4
                y: 10 - 4
                width: disc.e + 8
                height: disc.e + 8
                radius: width / 2
                color: "transparent"
                border.width: 4
                border.color: Qt.rgba(0, 0, 0, 0.13)
            }
            Rectangle {
                x: 10 - 2
                y: 10 - 2
                width: disc.e + 4
                height: disc.e + 4
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Qt.rgba(0, 0, 0, 0.26)
            }
            // The cover on white. The disc picture above it is opaque outside its middle of
            // 0.7 × e, so the square's corners stay under it: the cover shows as a circle.
            Rectangle {
                id: coverCircle
                objectName: "discCoverImage"
                readonly property real side: 0.7 * disc.e
                x: (disc.d - side) / 2
                y: (disc.d - side) / 2
                width: side
                height: side
                radius: side / 2
                color: "white"
                Image {
                    anchors.fill: parent
                    source: root.image
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 512
                    sourceSize.height: 512
                    asynchronous: true
                }
            }
            Image {
                x: 10
                y: 10
                width: disc.e
                height: disc.e
                source: "../assets/images/album_disc.png"
                smooth: true
                mipmap: true
            }
        }

        // The square: side size - 72, corner radius 8.
        Item {
            id: square
            objectName: "discCoverSquare"
            visible: !root.circle && area.height > 0 && width > 0
            width: Math.max(0, area.size - 72)
            height: width
            anchors.centerIn: parent

            Image {
                id: squarePicture
                anchors.fill: parent
                source: root.image
                fillMode: Image.PreserveAspectFit
                sourceSize.width: 512
                sourceSize.height: 512
                asynchronous: true
                visible: !squareMask.active
            }
            // Rounded corners where the scene graph can draw effects.
            OpacityMask {
                id: squareMask
                readonly property bool active: GraphicsInfo.api !== GraphicsInfo.Software
                anchors.fill: parent
                visible: active
                source: squarePicture
                maskSource: squareShape
            }
            Rectangle {
                id: squareShape
                anchors.fill: parent
                radius: 8
                visible: false
                layer.enabled: squareMask.active
            }
        }
    }
    Loader {
        objectName: "discCoverBelow"
        Layout.fillWidth: true
        active: root.below !== null
        sourceComponent: root.below
        visible: active
    }
}
