import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The sidebar: the search bar with the search history, the entries of the current server
// (the entry of the route on screen highlighted), and the running background task at the foot.
Rectangle {
    id: side
    objectName: "sidebar"
    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.55)

    TextField {
        id: search
        objectName: "shellSearch"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        height: 32
        placeholderText: qsTr("Search")
        color: Theme.onSurface
        placeholderTextColor: Theme.onSurfaceVariant
        leftPadding: 30
        background: Rectangle {
            radius: 8
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)
            border.width: search.activeFocus ? 1 : 0
            border.color: Theme.primary
            Image {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                sourceSize: Qt.size(32, 32)
                source: "qrc:/Tonvale/Views/assets/icons/search.svg"
                opacity: 0.6
            }
        }
        // The field holds one line: Return is the line break that submits the keyword.
        onAccepted: {
            search.text = Sidebar.submitSearch(search.text + "\n")
            suggestions.close()
        }
        onActiveFocusChanged: {
            if (activeFocus && Sidebar.searchHistory.length > 0)
                suggestions.open()
        }
        Keys.onDownPressed: if (Sidebar.searchHistory.length > 0) suggestions.open()

        Popup {
            id: suggestions
            objectName: "searchSuggestions"
            y: search.height + 4
            width: search.width
            padding: 4
            height: Math.min(contentItem.implicitHeight + 8, 300)
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
            background: Rectangle {
                radius: 8
                color: Theme.surface
                border.color: Theme.outlineVariant
            }
            contentItem: ListView {
                implicitHeight: contentHeight
                clip: true
                model: Sidebar.searchHistory
                delegate: ItemDelegate {
                    required property string modelData
                    width: ListView.view.width
                    height: 32
                    text: modelData
                    onClicked: {
                        search.text = modelData
                        suggestions.close()
                        Sidebar.chooseSuggestion(modelData)
                    }
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "sidebarEntries"
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tasks.top
        clip: true
        model: Sidebar.model
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property int index
            required property int kind
            required property string label
            required property string iconName
            required property int position
            required property bool sectionHeader
            required property bool playlistRow
            required property string badge
            required property var cover
            readonly property bool hasCover: playlistRow && cover.itemId !== undefined
            // The kinds by their index: library 1, all playlists 13, my playlists 14.
            readonly property bool header: sectionHeader || kind === 13 || kind === 14
            readonly property bool selected: position >= 0 && position === Sidebar.currentIndex
                && Sidebar.currentIndex !== 1

            objectName: "sidebarRow_" + kind
            width: ListView.view.width
            height: header ? 30 : 34
            enabled: true
            focusPolicy: header ? Qt.NoFocus : Qt.StrongFocus
            hoverEnabled: !header
            leftPadding: 12
            rightPadding: 8
            onClicked: if (!header) Sidebar.select(position)

            // The playlists' menu also opens on a right click on their headers and rows.
            TapHandler {
                acceptedButtons: Qt.RightButton
                enabled: row.kind === 13 || row.kind === 14 || row.playlistRow
                onTapped: eventPoint => {
                    if (!Sidebar.requireService())
                        return
                    addMenu.popup(row, eventPoint.position.x, eventPoint.position.y)
                }
            }

            background: Rectangle {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                radius: 6
                color: row.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
                    : row.hovered || row.visualFocus ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)
                    : "transparent"
            }
            contentItem: Item {
                Image {
                    id: icon
                    visible: row.iconName.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    x: 6
                    width: 18
                    height: 18
                    sourceSize: Qt.size(36, 36)
                    source: visible ? "../assets/icons/" + row.iconName + ".svg" : ""
                    opacity: 0.85
                }
                // A playlist's own cover where its kind has them (loaded through the cover cache
                // once the row has been in view a moment), else the placeholder.
                Loader {
                    id: playlistCover
                    active: row.playlistRow
                    visible: active
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    width: 22
                    height: 22
                    sourceComponent: row.hasCover ? coverView : coverPlaceholder
                }
                Component {
                    id: coverView
                    CoverImageView {
                        objectName: "sidebarPlaylistCover"
                        size: 22
                        radius: 4
                        delayed: true
                        placeholderColor: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)
                        itemId: row.cover.itemId
                        coverArtId: row.cover.coverArtId
                        coverType: row.cover.coverType
                        serverId: row.cover.serverId
                        title: row.label
                        placeholder: placeholderIcon
                    }
                }
                Component {
                    id: coverPlaceholder
                    Rectangle {
                        objectName: "sidebarPlaylistPlaceholder"
                        radius: 4
                        color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)
                        Loader {
                            anchors.centerIn: parent
                            sourceComponent: placeholderIcon
                        }
                    }
                }
                Component {
                    id: placeholderIcon
                    Image {
                        width: 14
                        height: 14
                        sourceSize: Qt.size(28, 28)
                        source: "../assets/icons/music_list.svg"
                        opacity: 0.6
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    x: icon.visible ? 32 : (row.playlistRow ? 38 : 6)
                    width: row.playlistRow ? Math.min(135, parent.width - x - 8)
                        : parent.width - x - trailing.width - 8
                    text: row.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.header ? Theme.onSurfaceVariant : Theme.onSurface
                    font.pixelSize: row.header ? Theme.fontSizeSmall : Theme.fontSizeBody
                    font.bold: row.selected
                }
                Row {
                    id: trailing
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Rectangle {
                        objectName: "downloadBadge"
                        visible: row.badge.length > 0
                        width: 24
                        height: 24
                        radius: 12
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.5)
                        Label {
                            anchors.centerIn: parent
                            text: row.badge
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.onPrimary
                        }
                    }
                    IconAction {
                        objectName: "librarySettingsButton"
                        visible: row.kind === 1
                        iconSource: "../assets/icons/gear.svg"
                        iconColor: Theme.onSurfaceVariant
                        iconSize: 16
                        Accessible.name: qsTr("Settings")
                        onClicked: Sidebar.openLibrarySettings()
                    }
                    IconAction {
                        id: addButton
                        objectName: "playlistAddButton"
                        visible: row.kind === 13 || row.kind === 14
                        iconSource: "../assets/icons/add.svg"
                        iconColor: Theme.onSurfaceVariant
                        iconSize: 16
                        onClicked: {
                            if (!Sidebar.requireService())
                                return
                            addMenu.popup(addButton, 0, addButton.height)
                        }
                    }
                }
            }
        }
    }

    Menu {
        id: addMenu
        objectName: "playlistAddMenu"
        Repeater {
            model: Sidebar.addMenu
            MenuItem {
                required property var modelData
                text: modelData.label
                onTriggered: Sidebar.runAddMenu(modelData.action)
            }
        }
    }

    BackgroundTaskIndicator {
        id: tasks
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
    }
}
