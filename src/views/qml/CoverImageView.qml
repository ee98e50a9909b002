import QtQuick
import Qt5Compat.GraphicalEffects
import Tonvale.Views

// The cover of a library item: its picture when there is one, a spinner box while it loads,
// else the placeholder on the placeholder colour. The rounding mask, the spinner box and the
// placeholder are made when first shown, not with every view: a grid builds many covers as it
// scrolls (and a view it reuses keeps what it made once).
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
    // False while a grid holds the view in its pool (see CoverImageController).
    property alias active: controller.active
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
            visible: !square.roundCorners
            onStatusChanged: if (status === Image.Error) console.debug("加载封面失败：" + source)
        }
        // Rounded corners where the scene graph can draw effects.
        readonly property bool roundCorners: root.radius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        property bool pictureShown: false
        Binding on pictureShown {
            when: controller.source.length > 0
            value: true
            restoreMode: Binding.RestoreNone
        }
        Loader {
            anchors.fill: parent
            active: square.roundCorners && square.pictureShown
            visible: controller.source.length > 0
            sourceComponent: Item {
                OpacityMask {
                    anchors.fill: parent
                    source: picture
                    maskSource: roundMask
                }
                Rectangle {
                    id: roundMask
                    anchors.fill: parent
                    radius: root.radius
                    visible: false
                    layer.enabled: true
                }
            }
        }
        // Made once no picture came (or there is no item), kept for the items after it.
        property bool placeholderShown: false
        Binding on placeholderShown {
            when: controller.active && !controller.loading && controller.source.length === 0
                && (controller.loaded || controller.itemId.length === 0)
            value: true
            restoreMode: Binding.RestoreNone
        }
        Loader {
            anchors.centerIn: parent
            active: square.placeholderShown
            visible: controller.source.length === 0
            sourceComponent: root.placeholder
        }
    }
    property bool spinnerShown: false
    Binding on spinnerShown {
        when: controller.loading && controller.source.length === 0
        value: true
        restoreMode: Binding.RestoreNone
    }
    Loader {
        anchors.fill: parent
        active: root.spinnerShown
        visible: controller.loading && controller.source.length === 0
        sourceComponent: LoadingPlaceholderBox {
            radius: root.radius
        }
    }
}
