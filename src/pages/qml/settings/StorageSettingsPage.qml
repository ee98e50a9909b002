import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// How much disk space the app uses (audio cache, metadata, the rest), the two clean-ups and
// the folder of the audio cache.
SettingsPageScaffold {
    id: page
    objectName: "storageSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Storage Management")

    readonly property var sectionColors: ["#FB8C00", "#43A047", "#9E9E9E"]
    readonly property var sectionLabels: [qsTr("Audio"), qsTr("Metadata"), qsTr("Other")]
    property int touchedIndex: -1

    StorageSettingsController {
        id: controller
        Component.onCompleted: refreshSizes()
        onSizesChanged: chart.requestPaint()
    }

    FolderDialog {
        id: picker
        objectName: "cacheFolderPicker"
        onAccepted: controller.adjustCachePath(selectedFolder)
    }

    function showCachePathDialog() {
        const request = DialogHost.open("ConfirmDialog", {
            "type": 0,
            "title": qsTr("Cache Path"),
            "message": controller.cachePath,
            "confirmText": qsTr("Adjust"),
            "cancelText": qsTr("Restore Default"),
            "cancelEnabled": controller.hasCustomPath
        })
        request.finished.connect(result => {
            if (result === true)
                picker.open()
            else if (result === false && controller.hasCustomPath)
                controller.restoreDefaultCachePath()
        })
    }

    Item {
        width: parent.width
        height: Math.min(width * 0.6, 320)
        Canvas {
            id: chart
            objectName: "usageChart"
            anchors.top: parent.top
            anchors.topMargin: 10
            anchors.bottom: legend.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: height
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const shares = controller.shares
                const cx = width / 2, cy = height / 2
                const base = Math.min(width, height) / 2 - 12
                let start = -Math.PI / 2
                for (let i = 0; i < 3; ++i) {
                    const value = Math.max(0, shares[i])
                    if (value <= 0)
                        continue
                    const sweep = value / 100 * 2 * Math.PI
                    const r = i === page.touchedIndex ? base + 10 : base
                    ctx.beginPath()
                    ctx.moveTo(cx, cy)
                    ctx.arc(cx, cy, r, start, start + sweep)
                    ctx.closePath()
                    ctx.fillStyle = page.sectionColors[i]
                    ctx.fill()
                    if (value > 9) {
                        const mid = start + sweep / 2
                        ctx.fillStyle = "white"
                        ctx.font = "bold " + (i === page.touchedIndex ? 25 : 16) + "px sans-serif"
                        ctx.textAlign = "center"
                        ctx.textBaseline = "middle"
                        ctx.shadowColor = "black"
                        ctx.shadowBlur = 2
                        ctx.fillText(value + "%", cx + Math.cos(mid) * (r + 40) / 2,
                                     cy + Math.sin(mid) * (r + 40) / 2)
                        ctx.shadowBlur = 0
                    }
                    start += sweep
                }
                // The centre hole lets the page show through.
                ctx.globalCompositeOperation = "destination-out"
                ctx.beginPath()
                ctx.arc(cx, cy, 40, 0, 2 * Math.PI)
                ctx.fill()
                ctx.globalCompositeOperation = "source-over"
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onPositionChanged: mouse => {
                    const dx = mouse.x - width / 2, dy = mouse.y - height / 2
                    const dist = Math.sqrt(dx * dx + dy * dy)
                    let hit = -1
                    if (dist > 40 && dist < Math.min(width, height) / 2) {
                        let angle = Math.atan2(dy, dx) + Math.PI / 2
                        if (angle < 0)
                            angle += 2 * Math.PI
                        let acc = 0
                        for (let i = 0; i < 3; ++i) {
                            acc += Math.max(0, controller.shares[i]) / 100 * 2 * Math.PI
                            if (angle < acc) {
                                hit = i
                                break
                            }
                        }
                    }
                    if (hit !== page.touchedIndex) {
                        page.touchedIndex = hit
                        chart.requestPaint()
                    }
                }
                onExited: {
                    page.touchedIndex = -1
                    chart.requestPaint()
                }
            }
        }
        Row {
            id: legend
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            Repeater {
                model: 3
                delegate: Row {
                    required property int index
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        color: page.sectionColors[index]
                    }
                    Label {
                        text: page.sectionLabels[index]
                        color: Theme.onSurface
                    }
                }
            }
        }
    }

    component UsageCard: Rectangle {
        id: card
        property string cardTitle
        property string size
        property string description
        default property alias buttons: buttonRow.data
        width: parent ? parent.width : 0
        height: cardColumn.implicitHeight + 32
        radius: 20
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
        ColumnLayout {
            id: cardColumn
            x: 16
            y: 16
            width: card.width - 32
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: card.cardTitle
                    color: Theme.onSurface
                    font.bold: true
                    font.pixelSize: Theme.fontSizeTitle
                }
                Label {
                    objectName: "cardSize"
                    text: card.size
                    color: Theme.onSurface
                    font.pixelSize: Theme.fontSizeTitle
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.description
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Row {
                id: buttonRow
                Layout.alignment: Qt.AlignRight
                spacing: 8
            }
        }
    }

    UsageCard {
        objectName: "audioCard"
        cardTitle: qsTr("Audio Files (Cache)")
        size: controller.songsText
        description: qsTr("Does not include downloaded files, cleaning will make them unplayable locally")
        Button {
            objectName: "cleanSongsButton"
            text: qsTr("Clean")
            enabled: !controller.busy
            onClicked: controller.cleanSongs()
        }
        Button {
            objectName: "cachePathButton"
            text: qsTr("Path")
            enabled: !controller.busy
            onClicked: page.showCachePathDialog()
        }
    }
    UsageCard {
        objectName: "metadataCard"
        cardTitle: qsTr("Metadata")
        size: controller.metadataText
        description: qsTr("Metadata is temporary data generated during the use of the app, cleaning does not affect normal use of the app")
        Button {
            objectName: "cleanAssetsButton"
            text: qsTr("Clean")
            enabled: !controller.busy
            onClicked: controller.cleanAssets()
        }
    }
    UsageCard {
        objectName: "otherCard"
        cardTitle: qsTr("Other Data")
        size: controller.systemText
        description: qsTr("Other data includes offline files, resources, etc. required for system operation, this part of data cannot be cleaned")
    }
}
