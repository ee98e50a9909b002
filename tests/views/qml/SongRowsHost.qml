import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The song-list views as a page puts them together: the header, the rows of a list, its
// footer, the letter index with its bubble and the selection bar; and an album list beside it.
Rectangle {
    id: host

    property var list: null
    property var albumList: null
    // The index letters and the first row of each.
    property var letters: []
    property var letterRows: []
    property alias songView: songView
    property alias indexBar: indexBar
    property alias bubble: bubble
    property alias header: header
    property alias selectionBar: selectionBar
    property int ends: 0
    property alias busyFooter: busyFooter
    property alias errorFooter: errorFooter
    property alias endFooter: endFooter
    property int playAsked: 0

    width: 1000
    height: 600
    color: Theme.surface

    Column {
        id: left
        x: 12
        y: 12
        width: 560
        spacing: 0

        SongListHeader {
            id: header
            width: parent.width
            totalCount: host.list ? host.list.totalCount : 0
            selectionMode: host.list ? host.list.selectionMode : false
            allSelected: host.list ? host.list.allSelected : false
            canLocate: true
            onPlay: host.playAsked++
            onToggleSelection: host.list.toggleMultiSelect()
            onSelectAll: host.list.selectAll()
        }
        Item {
            id: listBox
            width: parent.width
            height: 440
            ListView {
                id: songView
                anchors.fill: parent
                anchors.rightMargin: 24
                clip: true
                model: host.list
                delegate: SongListTile {
                    list: host.list
                    onTapped: (row) => {
                        if (host.list.selectionMode)
                            host.list.toggleRow(row);
                    }
                }
                footer: LoadMoreFooter {
                    status: host.list ? host.list.status : PagedListStatus.idle
                    withBottomInset: false
                }
            }
            IndexBar {
                id: indexBar
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                letters: host.letters
                anchorItem: listBox
                onSelect: (index, centreY) => {
                    songView.positionViewAtIndex(host.letterRows[index], ListView.Beginning);
                    bubble.letter = host.letters[index];
                    bubble.y = centreY - bubble.height / 2;
                    bubble.visible = true;
                }
                onEnd: {
                    bubble.visible = false;
                    host.ends++;
                }
            }
            IndexLetterBubble {
                id: bubble
                visible: false
                x: parent.width - 28 - width
            }
        }
        SelectionActionBar {
            id: selectionBar
            width: parent.width
            visible: host.list ? host.list.selectionMode : false
            onClose: host.list.toggleMultiSelect()
            IconAction {
                iconSource: "qrc:/Tonvale/Views/assets/icons/download_done.svg"
                iconColor: Theme.onSurface
            }
            IconAction {
                iconSource: "qrc:/Tonvale/Views/assets/icons/heart_outline.svg"
                iconColor: Theme.onSurface
            }
        }
    }

    Column {
        x: 600
        y: 12
        width: 388
        spacing: 8

        SongListHeader {
            width: parent.width
            totalCount: 12
            shuffle: true
            resumeTitle: "第三章"
        }
        SongListHeader {
            width: parent.width
            totalCount: 12
            resumeTitle: "第三章"
        }
        ListView {
            width: parent.width
            height: 200
            interactive: false
            model: host.albumList
            delegate: SongListTile {
                list: host.albumList
            }
        }
        LoadMoreFooter {
            id: busyFooter
            width: parent.width
            status: PagedListStatus.loadingMoreBusying
            withBottomInset: false
        }
        LoadMoreFooter {
            id: errorFooter
            width: parent.width
            status: PagedListStatus.error
            withBottomInset: false
        }
        LoadMoreFooter {
            id: endFooter
            width: parent.width
            status: PagedListStatus.noMoreLoad
            withBottomInset: false
        }
    }
}
