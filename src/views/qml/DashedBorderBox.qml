import QtQuick

// The child, padded by 2, under a dashed rounded border (radius 11, 3 on and 1 off).
Item {
    id: root

    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + 4
    implicitHeight: holder.childrenRect.height + 4

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: 2
    }
    Canvas {
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = "#9E9E9E";
            ctx.lineWidth = 2;
            ctx.lineCap = "butt";
            ctx.setLineDash([3 / 2, 1 / 2]); // in units of the line width
            const r = 11, w = width - 2, h = height - 2;
            ctx.beginPath();
            ctx.roundedRect(1, 1, w, h, r, r);
            ctx.stroke();
        }
    }
}
