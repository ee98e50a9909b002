import QtQuick
import Qt5Compat.GraphicalEffects
import Tonvale.Views

// The cover of a library item: its picture when there is one, a spinner box while it loads,
// else the placeholder on the placeholder colour.
Item {
    id: root

    property alias itemId: controller.itemId
    property alias coverArtId: controller.coverArtId
    property alias coverType: controller.coverType
    property alias serverId: controller.serverId
    property alias title: controller.title
    property alias album: controller.album
    property alias artist: controller.artist
    property alias delayed: controller.delayed
    property real size: 48
    property real radius: 4
    property int fillMode: Image.PreserveAspectCrop
    property color placeholderColor: "#E0E0E0" // grey 300
    property Component placeholder
    readonly property alias controller: controller

    signal loaded(string file)

    implicitWidth: size
    implicitHeight: size

    CoverImageController {
        id: controller
        onCoverLoaded: file => root.loaded(file)
    }

    Rectangle {
        id: square
        anchors.fill: parent
        radius: root.radius
        color: root.placeholderColor
        visible: !controller.loading || controller.source.length > 0

        Image {
            id: picture
            anchors.fill: parent
            source: controller.source
            fillMode: root.fillMode
            asynchronous: true
            smooth: true
            sourceSize: Qt.size(root.size * 2, root.size * 2)
            visible: !mask.active
            onStatusChanged: if (status === Image.Error) console.debug("加载封面失败：" + source)
        }
        // Rounded corners where the scene graph can draw effects.
        OpacityMask {
            id: mask
            readonly property bool active: root.radius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
            anchors.fill: parent
            visible: active && controller.source.length > 0
            source: picture
            maskSource: roundMask
        }
        Rectangle {
            id: roundMask
            anchors.fill: parent
            radius: root.radius
            visible: false
            layer.enabled: mask.active
        }
        Loader {
            anchors.centerIn: parent
            active: controller.source.length === 0
            sourceComponent: root.placeholder
        }
    }
    LoadingPlaceholderBox {
        anchors.fill: parent
        radius: root.radius
        visible: controller.loading && controller.source.length === 0
    }
}
