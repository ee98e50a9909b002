import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The radio page: the server's stations (name and stream address), paged as the list nears
// its end, with a search field on servers that search stations. A click plays the loaded
// stations from that one; a secondary click opens the menu (home page, copy the address).
PageFrame {
    id: page
    objectName: "radioPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias list: stations
    // Embedded in the TV layout's libraries tab: no title and no search field, and the arrow
    // keys move between the stations (Enter plays one).
    property bool embedded: false

    title: embedded ? "" : qsTr("Radio")
    backgroundColor: Theme.surface
    onActiveFocusChanged: {
        if (activeFocus && embedded)
            stations.forceActiveFocus()
    }

    RadioPageController {
        id: controller
    }

    SearchField {
        id: searchField
        objectName: "radioSearchField"
        visible: controller.searchAvailable && !page.embedded
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        height: visible ? 48 : 0
        backgroundColor: Theme.surfaceVariant
        onSearchChanged: text => controller.search(text)
        Connections {
            target: searchField.input
            function onActiveFocusChanged() {
                HotkeySettings.setTextFieldFocused(searchField.input.activeFocus);
            }
        }
    }

    ListView {
        id: stations
        objectName: "stationRows"
        anchors.top: searchField.bottom
        anchors.topMargin: searchField.visible ? 8 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: controller
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        keyNavigationEnabled: page.embedded
        currentIndex: page.embedded ? 0 : -1
        Keys.enabled: page.embedded
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    || event.key === Qt.Key_Select)
                event.accepted = true
        }
        Keys.onReleased: event => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                 || event.key === Qt.Key_Select) && !event.isAutoRepeat
                    && stations.currentIndex >= 0) {
                event.accepted = true
                controller.playStation(stations.currentIndex)
            }
        }
        // The first page when the list is first shown, the next as it nears its end.
        Component.onCompleted: controller.loadMore()
        onAtYEndChanged: {
            if (atYEnd && controller.count > 0 && !SongRowActions.footerError(controller.status))
                controller.loadMore();
        }

        delegate: ContextMenuRegion {
            id: region
            required property int index
            required property string name
            required property string streamUrl
            objectName: "stationRow"
            width: stations.width
            height: 60
            menuBuilder: function () { return controller.stationMenu(region.index); }
            Rectangle {
                anchors.fill: parent
                z: 1
                color: "transparent"
                border.width: 3
                border.color: Theme.primary
                radius: 8
                visible: page.embedded && region.ListView.isCurrentItem && stations.activeFocus
            }
            ItemDelegate {
                objectName: "stationButton"
                width: region.width
                height: region.height
                leftPadding: 16
                rightPadding: 16
                onClicked: controller.playStation(region.index)
                contentItem: Row {
                    spacing: 16
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        source: "qrc:/Tonvale/Shell/assets/icons/radio.svg"
                        color: Theme.primary
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: region.width - 32 - 44
                        Label {
                            objectName: "stationName"
                            width: parent.width
                            text: region.name
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "stationStreamUrl"
                            width: parent.width
                            text: region.streamUrl
                            textFormat: Text.PlainText
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
            }
        }

        footer: LoadMoreFooter {
            width: stations.width
            status: controller.status
            bottomInset: page.musicBarInset
            onRetry: controller.loadMore()
        }
    }
}
