import QtQuick
import Qt5Compat.GraphicalEffects
import Tonvale.Views

// One line of text that scrolls sideways when it is wider than its box, at a speed that does
// not depend on its length. In the infinite mode a second copy follows the first, 16 points
// behind, so the scroll wraps round without a jump.
Item {
    id: root

    property string text
    property font font
    property color color: "white"
    property alias mode: controller.mode
    property alias startDelay: controller.startDelay
    property alias baseDuration: controller.baseDuration
    property alias repeatCount: controller.repeatCount
    property alias contentKey: controller.contentKey
    readonly property alias overflowing: controller.overflowing
    readonly property alias controller: controller

    implicitHeight: label.implicitHeight
    clip: true
    // A text wider than its box fades out over a fifth of the width at the end it runs on to,
    // and at its start once it has moved, where the scene graph draws effects; a text that fits
    // is drawn whole.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && width > 0
        && controller.overflowing
    layer.effect: OpacityMask {
        maskSource: fadeMask
    }

    Rectangle {
        id: fadeMask
        width: root.width
        height: root.height
        visible: false
        layer.enabled: root.layer.enabled
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: controller.offset > 0 ? "transparent" : "black" }
            GradientStop { position: 0.2; color: "black" }
            GradientStop { position: 0.8; color: "black" }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    MarqueeController {
        id: controller
        // A line out of sight (a page under another, the window hidden or minimised) holds
        // still: each step of its scroll would cost a frame or a turn of the loop.
        shown: root.visible && root.Window.visibility !== Window.Hidden
            && root.Window.visibility !== Window.Minimized
    }

    Row {
        id: row
        x: -controller.offset
        spacing: 16 // the gap before the second copy
        Text {
            id: label
            text: root.text
            font: root.font
            color: root.color
            textFormat: Text.PlainText
            // The text's width can settle after the text itself (a font, a late layout).
            onImplicitWidthChanged: controller.setSizes(implicitWidth, root.width)
        }
        Text {
            visible: controller.overflowing && controller.mode === MarqueeController.Infinity
            text: root.text
            font: root.font
            color: root.color
            textFormat: Text.PlainText
        }
    }

    function remeasure() {
        controller.setSizes(label.implicitWidth, root.width);
        controller.measure();
    }
    onTextChanged: {
        controller.setSizes(label.implicitWidth, root.width);
        if (contentKey === undefined || contentKey === null)
            controller.contentKey = undefined; // an update without a key restarts the marquee
    }
    onWidthChanged: controller.setSizes(label.implicitWidth, root.width)
    Component.onCompleted: {
        controller.setSizes(label.implicitWidth, root.width);
        controller.begin();
    }
}
