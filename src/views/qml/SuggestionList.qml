import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views

// The playing song's suggestions: "Similar Songs" (not for Audio Station) and "Hot Songs". A
// row plays its song within the queue; the plus, shown while the song is not queued, puts it
// after the current entry.
Flickable {
    id: root
    objectName: "suggestionList"

    property SuggestionListController controller: SuggestionListController {}
    readonly property color faded: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.6)

    implicitWidth: 360
    implicitHeight: 480
    clip: true
    contentHeight: sections.implicitHeight
    boundsBehavior: Flickable.StopAtBounds

    component Section: Column {
        id: section
        property string key
        property string title
        property var songs: []
        width: root.width
        spacing: 0
        Text {
            x: 16
            text: section.title
            font.bold: true
            font.weight: Font.Bold
            font.pixelSize: 18
            color: Theme.onSurface
        }
        Item {
            width: 1
            height: 10
        }
        Item {
            objectName: "suggestionBusy"
            visible: section.songs.length === 0 && root.controller.loading
            width: parent.width
            height: visible ? 30 + busy.height + 30 : 0
            BusyIndicator {
                id: busy
                anchors.centerIn: parent
                width: 32
                height: 32
                running: parent.visible
            }
        }
        Text {
            objectName: "suggestionNoData"
            visible: section.songs.length === 0 && !root.controller.loading
            width: parent.width
            topPadding: 16
            bottomPadding: 16
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No Data")
            color: root.faded
        }
        Repeater {
            model: section.songs
            delegate: ItemDelegate {
                id: row
                required property int index
                required property var modelData
                objectName: "suggestionRow"
                width: section.width
                height: Math.max(60, texts.implicitHeight + 12)
                onClicked: root.controller.play(section.key, index)
                contentItem: Item {
                    CoverImageView {
                        id: cover
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        size: 48
                        radius: 5
                        fillMode: Image.PreserveAspectFit
                        itemId: row.modelData.itemId
                        coverArtId: row.modelData.coverArtId
                        serverId: row.modelData.serverId
                        title: row.modelData.title
                    }
                    Column {
                        id: texts
                        anchors.left: cover.right
                        anchors.leftMargin: 12
                        anchors.right: addButton.visible ? addButton.left : parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 16
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            color: Theme.onSurface
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            elide: Text.ElideRight
                            color: root.faded
                        }
                    }
                    IconAction {
                        id: addButton
                        objectName: "suggestionAdd"
                        visible: !row.modelData.queued
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        iconSize: 22
                        iconSource: "../assets/icons/add.svg"
                        iconColor: Theme.onSurface
                        Accessible.name: qsTr("Add to Queue")
                        onClicked: root.controller.add(section.key, row.index)
                    }
                }
            }
        }
    }

    Column {
        id: sections
        width: root.width
        spacing: 16
        Section {
            objectName: "similarSection"
            visible: root.controller.showSimilar
            key: "similar"
            title: qsTr("Similar Songs")
            songs: root.controller.similarSongs
        }
        Section {
            objectName: "hotSection"
            key: "hot"
            title: qsTr("Hot Songs")
            songs: root.controller.hotSongs
        }
    }
}
