import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// One library: its kind, version and totals, its user, and its management.
Rectangle {
    id: page
    objectName: "libraryInfoPage"
    property var route: ({})
    property var arguments: ({})
    color: Theme.surface

    LibraryInfoController {
        id: library
        serverId: page.arguments.id || ""
        onCloseRequested: Router.pop()
        onHomeRequested: Router.go("/")
    }
    ConnectionLinesController {
        id: lines
        serverId: page.arguments.id || ""
    }

    Component.onCompleted: library.refresh()

    component SectionTitle: Label {
        color: Theme.onSurfaceVariant
        font.pixelSize: Theme.fontSizeSmall
        font.bold: true
        topPadding: 16
        bottomPadding: 4
    }
    component InfoRow: ItemDelegate {
        id: infoRow
        property string title
        property string value
        property color titleColor: Theme.onSurface
        Layout.fillWidth: true
        height: 44
        background: Rectangle {
            radius: Theme.radius
            color: infoRow.hovered && infoRow.enabled ? Theme.surfaceVariant : Theme.background
        }
        contentItem: RowLayout {
            Label {
                text: infoRow.title
                color: infoRow.titleColor
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Label {
                text: infoRow.value
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 2
                Layout.maximumWidth: infoRow.width / 2
            }
        }
    }

    Row {
        id: header
        x: 24
        y: 16
        width: parent.width - 48
        height: 44
        spacing: 8
        Label {
            objectName: "libraryTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - listButton.width - addButton.width - 16
            text: library.title
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeHeadline
            font.bold: true
            elide: Text.ElideRight
        }
        Button {
            id: listButton
            objectName: "libraryListButton"
            // The TV layout has no top-bar actions.
            visible: !TvMode.active
            text: qsTr("Library List")
            onClicked: Router.pushNamed("libraryListSettings")
        }
        Button {
            id: addButton
            objectName: "addLibraryButton"
            visible: !TvMode.active
            text: qsTr("Add")
            onClicked: LoginPageSwitch.showForAdding()
        }
    }

    Flickable {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 76
        clip: true
        contentHeight: body.implicitHeight
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                SectionTitle {
                    objectName: "libraryHeader"
                    text: library.header
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                BusyIndicator {
                    visible: library.loading && !TvMode.active
                    running: library.loading
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                Button {
                    objectName: "refreshButton"
                    visible: !library.loading && !TvMode.active
                    text: qsTr("Refresh")
                    onClicked: library.refresh()
                }
            }
            InfoRow {
                objectName: "songsRow"
                title: qsTr("Songs")
                value: library.songCount
                enabled: false
            }
            InfoRow {
                title: qsTr("Albums")
                value: library.albumCount
                enabled: false
            }
            InfoRow {
                title: qsTr("Artists")
                value: library.artistCount
                enabled: false
            }
            InfoRow {
                title: qsTr("Playlists")
                value: library.playlistCount
                enabled: false
            }
            InfoRow {
                objectName: "useLibraryRow"
                visible: library.hasServer && !library.isCurrent
                title: qsTr("Use This Library")
                onClicked: library.useLibrary()
            }
            SectionTitle { text: qsTr("User Settings") }
            InfoRow {
                title: qsTr("Username")
                value: library.username
                onClicked: SharedActions.copyToClipboard(library.username)
            }
            InfoRow {
                objectName: "passwordRow"
                title: qsTr("Password")
                value: "\u203a"
                onClicked: Router.pushNamed("libraryPasswordSettings", {"id": library.serverId})
            }
            SectionTitle { text: qsTr("Library Management") }
            InfoRow {
                objectName: "syncRow"
                visible: library.syncRowShown
                title: library.syncing ? qsTr("Cancel Sync") : qsTr("Sync Now")
                onClicked: library.toggleSync()
            }
            InfoRow {
                title: qsTr("Direct Mode")
                onClicked: directSwitch.toggle()
                Switch {
                    id: directSwitch
                    objectName: "directModeSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: library.directMode
                    onToggled: library.setDirectMode(checked)
                }
            }
            RowLayout {
                visible: library.sections.length > 0
                Layout.fillWidth: true
                Label {
                    text: qsTr("Current Section")
                    color: Theme.onSurface
                    Layout.fillWidth: true
                }
                ComboBox {
                    objectName: "sectionChoice"
                    model: library.sections
                    textRole: "title"
                    currentIndex: library.sectionIndex
                    onActivated: index => library.chooseSection(index)
                }
            }
            InfoRow {
                objectName: "aliasRow"
                title: qsTr("Alias")
                value: library.nickname
                onClicked: Router.pushNamed("libraryNicknameSettings", {"id": library.serverId})
            }
            InfoRow {
                objectName: "serverUrlsRow"
                title: qsTr("Server URLs")
                value: library.baseUrl
                // The address lines are not offered in the TV layout.
                onClicked: TvMode.active ? ToastHost.showWarningToast(qsTr("Temporarily Unavailable"))
                                         : Router.push("/settings/libraries/hosts", lines)
            }
            InfoRow {
                objectName: "deleteLibraryRow"
                visible: library.hasServer
                title: qsTr("Delete Library")
                titleColor: Theme.danger
                onClicked: library.confirmDelete()
            }
        }
    }
}
