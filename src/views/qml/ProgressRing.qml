import QtQuick

// A small determinate progress ring (14 × 14 inside a 2 px margin).
Canvas {
    id: ring
    property real progress: 0
    width: 18
    height: 18
    onProgressChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineWidth = 2
        ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.3)
        ctx.beginPath()
        ctx.arc(9, 9, 6, 0, 2 * Math.PI)
        ctx.stroke()
        ctx.strokeStyle = "white"
        ctx.beginPath()
        ctx.arc(9, 9, 6, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * progress)
        ctx.stroke()
    }
}
