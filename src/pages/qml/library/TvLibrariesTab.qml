import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The "Libraries" tab of the TV main page: a menu of the library's entries on the left and the
// page of the selected entry beside it (it opens on Songs). Arrow Right goes from the menu into
// the page, Arrow Left from the page back to the menu; Arrow Up (and Left on the menu, Right
// in a page when nothing there moves) goes to the main page's tab header, as does Back.
FocusScope {
    id: tab
    objectName: "tvLibrariesTab"
    property real topInset: 0
    property var mainPage: null
    readonly property var entries: Sidebar.tvLibraryEntries()
    property int selected: 1
    property int remembered: -1
    readonly property alias menu: menuArea

    function passToHeader(key) {
        if (tab.mainPage)
            tab.mainPage.handleTabKeys(key)
    }
    function pageArea(index) {
        return pages.itemAt(index)
    }

    onActiveFocusChanged: {
        if (activeFocus && Window.activeFocusItem === tab)
            Qt.callLater(() => menuArea.forceActiveFocus())
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back)
            event.accepted = true
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            tab.passToHeader(event.key)
            event.accepted = true
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: tab.topInset + 20
        spacing: 0

        TvFocusArea {
            id: menuArea
            objectName: "tvLibraryMenu"
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            onEntered: {
                tab.remembered = tab.selected
                const item = menuRepeater.itemAt(tab.remembered)
                if (item)
                    item.forceActiveFocus()
            }
            onKeyReleased: event => {
                if (event.key === Qt.Key_Right) {
                    tab.pageArea(tab.selected).forceActiveFocus()
                    event.accepted = true
                } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Up) {
                    tab.passToHeader(event.key)
                    event.accepted = true
                }
            }
            Column {
                width: parent.width
                Repeater {
                    id: menuRepeater
                    model: tab.entries
                    delegate: TvMenuItem {
                        required property int index
                        required property var modelData
                        objectName: "tvLibraryEntry_" + modelData.kind
                        width: 220
                        text: modelData.title
                        selected: index === tab.selected
                        focus: index === tab.selected
                        KeyNavigation.up: index > 0 ? menuRepeater.itemAt(index - 1) : null
                        KeyNavigation.down: menuRepeater.itemAt(index + 1)
                        onClicked: tab.selected = index
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Repeater {
                id: pages
                model: tab.entries
                delegate: TvFocusArea {
                    id: area
                    required property int index
                    required property var modelData
                    objectName: "tvLibraryPage_" + modelData.kind
                    anchors.fill: parent
                    visible: index === tab.selected
                    property bool wanted: false
                    Component.onCompleted: wanted = visible
                    onVisibleChanged: if (visible) wanted = true
                    onEntered: {
                        tab.remembered = -1
                        if (loader.item)
                            loader.item.forceActiveFocus()
                    }
                    onKeyReleased: event => {
                        if (event.key === Qt.Key_Left) {
                            menuArea.forceActiveFocus()
                            event.accepted = true
                        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Right) {
                            tab.passToHeader(event.key)
                            event.accepted = true
                        }
                    }
                    Loader {
                        id: loader
                        anchors.fill: parent
                        focus: true
                        onLoaded: item.focus = true
                        // A page is made when its entry is first chosen, then kept.
                        active: area.wanted
                        sourceComponent: {
                            switch (area.modelData.kind) {
                            case "libraryList": return libraryList
                            case "songs": return allSongs
                            case "albums": return albums
                            case "artists": return artists
                            case "albumArtists": return albumArtists
                            case "folders": return rootFolder
                            case "genres": return genres
                            case "radio": return radio
                            }
                            return null
                        }
                    }
                }
            }
        }
    }

    Component {
        id: libraryList
        TvLibraryList {}
    }
    Component {
        id: allSongs
        TvSongListPage {
            embedded: true
            arguments: ({ "pageInfo": { "type": "all_music", "pageTitle": qsTr("Songs"),
                        "pageSubTitle": "", "id": "", "isSmartPlaylist": false,
                        "playlistVisible": false, "playlistComment": "" } })
        }
    }
    Component {
        id: rootFolder
        TvSongListPage {
            embedded: true
            arguments: ({ "pageInfo": { "type": "folder", "pageTitle": qsTr("Root folder"),
                        "pageSubTitle": "", "id": "", "isSmartPlaylist": false,
                        "playlistVisible": false, "playlistComment": "" } })
        }
    }
    Component {
        id: albums
        TvAlbumsGrid {
            embedded: true
        }
    }
    Component {
        id: artists
        TvArtistGrid {
            albumArtist: false
        }
    }
    Component {
        id: albumArtists
        TvArtistGrid {
            albumArtist: true
        }
    }
    Component {
        id: genres
        GenresPage {
            embedded: true
        }
    }
    Component {
        id: radio
        RadioPage {
            embedded: true
        }
    }
}
