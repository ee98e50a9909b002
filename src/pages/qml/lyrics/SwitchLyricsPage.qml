import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// "Switch Lyrics": searches the server or the custom lyric API for other lyrics of a song,
// previews each candidate in sync with the playback and stores the chosen one. Candidate
// texts come from servers: plain text.
PageFrame {
    id: page
    objectName: "switchLyricsPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller

    title: qsTr("Switch Lyrics")
    backgroundColor: Theme.surface
    toolbarActions: [
        Button {
            objectName: "switchLyricsSave"
            flat: true
            font.bold: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Save")
            onClicked: controller.save()
        }
    ]

    SwitchLyricsPageController {
        id: controller
        query: page.arguments.query === undefined || page.arguments.query === null
            ? ({}) : page.arguments.query
        Component.onCompleted: Qt.callLater(search)
    }

    readonly property bool tall: height > 600

    Pane {
        id: card
        objectName: "switchLyricsCard"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.spacing
        width: page.tall ? parent.width - 2 * Theme.spacing : Math.min(350, parent.width * 0.4)
        height: page.tall ? implicitHeight : parent.height - 2 * Theme.spacing
        background: Rectangle {
            color: Theme.surfaceVariant
            radius: Theme.radius
        }
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: Theme.spacing
            Label {
                Layout.fillWidth: true
                text: controller.queryTitle
                textFormat: Text.PlainText
                font.bold: true
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                color: Theme.onSurface
            }
            Label {
                text: qsTr("Title")
                color: Theme.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: titleField
                    objectName: "switchLyricsTitle"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Enter song name")
                    text: controller.title
                    onTextEdited: controller.title = text
                    onAccepted: controller.search()
                }
                Button {
                    objectName: "switchLyricsSearch"
                    text: qsTr("Search")
                    enabled: !controller.loading
                    onClicked: controller.search()
                }
            }
            Label {
                text: qsTr("Artist")
                color: Theme.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    objectName: "switchLyricsArtist"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Enter artist name")
                    text: controller.artist
                    onTextEdited: controller.artist = text
                    onAccepted: controller.search()
                }
                Button {
                    id: sourceButton
                    objectName: "switchLyricsMenuButton"
                    text: "\u22EE"
                    onClicked: sourceMenu.popup(sourceButton, 0, sourceButton.height)
                    Menu {
                        id: sourceMenu
                        MenuItem {
                            objectName: "switchLyricsSource"
                            text: qsTr("Switch Data Source")
                            enabled: controller.canSwitchSource
                            onTriggered: controller.switchSource()
                        }
                        MenuItem {
                            objectName: "disableLyricsItem"
                            text: qsTr("Disable Lyrics")
                            palette.windowText: Theme.error
                            palette.text: Theme.error
                            onTriggered: controller.disableLyrics()
                        }
                    }
                }
            }
        }
    }

    Item {
        id: preview
        objectName: "switchLyricsPreview"
        anchors.left: page.tall ? parent.left : card.right
        anchors.top: page.tall ? card.bottom : parent.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing

        BusyIndicator {
            anchors.centerIn: parent
            running: controller.loading
            visible: running
        }

        ListView {
            id: carousel
            objectName: "switchLyricsCarousel"
            anchors.fill: parent
            anchors.bottomMargin: dots.visible ? dots.height + Theme.spacing : 0
            visible: !controller.loading
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: width * 0.125
            preferredHighlightEnd: width * 0.875
            highlightMoveDuration: 200
            clip: true
            spacing: Theme.spacing
            model: controller.results
            currentIndex: controller.selectedIndex
            onCurrentIndexChanged: controller.selectedIndex = currentIndex

            delegate: Column {
                id: candidate
                required property int index
                required property var modelData
                width: carousel.width * 0.75
                height: carousel.height
                spacing: 4
                Label {
                    width: parent.width
                    text: candidate.modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 20
                    color: Theme.onSurface
                }
                Label {
                    width: parent.width
                    text: candidate.modelData.artist
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 16
                    color: Theme.onSurfaceVariant
                }
                ListView {
                    id: previewLines
                    width: parent.width
                    height: parent.height - 60
                    clip: true
                    interactive: false
                    spacing: 12
                    model: candidate.modelData.lines
                    currentIndex: controller.previewPosition >= 0
                        ? controller.previewLine(candidate.index) : -1
                    preferredHighlightBegin: height * 0.5 - 20
                    preferredHighlightEnd: height * 0.5 + 20
                    highlightRangeMode: ListView.ApplyRange
                    highlightMoveDuration: 300
                    delegate: Column {
                        id: previewLine
                        required property int index
                        required property var modelData
                        readonly property bool current: index === previewLines.currentIndex
                        width: ListView.view.width
                        Text {
                            width: parent.width
                            text: previewLine.modelData.main
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: previewLine.current ? 18 : 16
                            color: previewLine.current ? Theme.primary : Theme.onSurfaceVariant
                        }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: previewLine.modelData.ext
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 14
                            color: previewLine.current ? Theme.primary : Theme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        PageDots {
            id: dots
            objectName: "switchLyricsDots"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            visible: !controller.loading && controller.results.length > 1
            count: controller.results.length
            position: controller.selectedIndex
            activeColor: Theme.primary
            onDotTapped: index => controller.selectedIndex = index
        }
    }
}
