import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The artists the server names as similar; a row opens that artist's page.
Item {
    id: tab
    objectName: "similarArtistsTab"
    property alias artistId: controller.artistId
    property real bottomInset: 0
    readonly property alias controller: controller

    SimilarArtistsTabController {
        id: controller
    }

    ListView {
        id: rows
        objectName: "similarArtistList"
        anchors.fill: parent
        visible: controller.artists.length > 0
        clip: true
        model: controller.artists
        delegate: ItemDelegate {
            id: row
            required property int index
            required property var modelData
            objectName: "similarArtistRow"
            width: rows.width
            height: 56
            onClicked: controller.openArtist(index)
            contentItem: Item {
                CoverImageView {
                    id: cover
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    size: 40
                    radius: 20
                    coverType: 1 // an artist
                    itemId: row.modelData.itemId
                    coverArtId: row.modelData.itemId
                    serverId: row.modelData.serverId
                    artist: row.modelData.name
                    title: row.modelData.name
                }
                Label {
                    anchors.left: cover.right
                    anchors.leftMargin: 12
                    anchors.right: chevron.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.onSurface
                }
                IconImage {
                    id: chevron
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: "qrc:/Tonvale/Views/assets/icons/arrow_right.svg"
                    color: Theme.onSurfaceVariant
                }
            }
        }
        footer: Item {
            width: rows.width
            height: tab.bottomInset + 16
        }
    }
    BusyIndicator {
        objectName: "similarArtistsLoading"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -tab.bottomInset / 2
        visible: controller.artists.length === 0 && controller.loading
        running: visible
    }
    Label {
        objectName: "similarArtistsNoData"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -tab.bottomInset / 2
        visible: controller.artists.length === 0 && !controller.loading
        text: qsTr("No Data")
        color: Theme.onSurfaceVariant
        font.pixelSize: 16
    }
}
