import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// One artist's songs whose titles match once brackets, blanks and case are set aside: a row per
// group with its cover, name and size; the groups opened during this visit are marked.
PageFrame {
    id: page
    objectName: "duplicateGroupPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias bloc: bloc

    title: qsTr("Duplicate Song Detection")
    backgroundColor: Theme.surface

    DuplicateGroupBloc {
        id: bloc
        artist: page.arguments.artist || ({})
    }

    EmptyStateView {
        objectName: "duplicateGroupsEmpty"
        anchors.centerIn: parent
        visible: bloc.groups.length === 0
    }

    ListView {
        id: groupList
        objectName: "duplicateGroupList"
        anchors.fill: parent
        visible: bloc.groups.length > 0
        clip: true
        model: bloc.groups
        delegate: ItemDelegate {
            id: row
            required property int index
            required property var modelData
            objectName: "duplicateGroupRow"
            width: groupList.width
            height: 56
            onClicked: bloc.openGroup(row.index)
            contentItem: Item {
                CoverImageView {
                    id: cover
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    size: 40
                    radius: 5
                    coverType: row.modelData.coverType
                    itemId: row.modelData.coverItemId
                    coverArtId: row.modelData.coverArtId
                    serverId: row.modelData.serverId
                    title: row.modelData.name
                    album: row.modelData.album
                    artist: row.modelData.artist
                }
                Label {
                    objectName: "duplicateGroupName"
                    anchors.left: cover.right
                    anchors.leftMargin: 12
                    anchors.right: badge.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.modelData.viewed ? Theme.primary : Theme.onSurface
                }
                Rectangle {
                    id: badge
                    objectName: "duplicateGroupBadge"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(22, badgeText.implicitWidth + 10)
                    height: 22
                    radius: 11
                    color: Theme.error
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: row.modelData.count
                        color: Theme.onError
                        font.pixelSize: 12
                    }
                }
            }
        }
        footer: LoadMoreFooter {
            width: groupList.width
            status: bloc.footerStatus
            bottomInset: page.musicBarInset
        }
    }
}
