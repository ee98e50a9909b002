import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// The toolbar of a page: a back button while the router can pop, the title (at least 150 wide),
// the page's own actions, then the app-wide buttons (settings, theme settings, the update while
// a newer build is known, mini window).
// Pages that lay themselves out use it directly (with `routeTest` off, every button shows);
// PageFrame uses it with the route test, so a settings page hides the button of itself.
ToolBar {
    id: bar
    objectName: "pageToolbar"

    property string title
    // The page's own toolbar items, placed before the app-wide ones.
    default property alias actions: actionRow.data
    property bool routeTest: false
    // The path of the page's route; the route test applies once it is set.
    property string routePath
    property color foreground: Theme.onSurface
    // The back button and the app-wide buttons (off where only keys work the page).
    property bool appButtons: true
    // The row that holds the page's own actions.
    readonly property Item actionHolder: actionRow

    implicitHeight: 52
    padding: 0
    background: Item {}

    function hides(path) {
        return bar.routeTest && bar.routePath === path
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        IconAction {
            objectName: "backButton"
            visible: bar.appButtons && Router.canPop
            iconSource: "../assets/icons/back.svg"
            iconColor: bar.foreground
            iconSize: 20
            Accessible.name: qsTr("Back")
            onClicked: Router.pop()
        }
        // At least 150 wide, wider for a longer title while the toolbar has room.
        Label {
            objectName: "pageTitle"
            Layout.preferredWidth: Math.max(150, implicitWidth)
            Layout.minimumWidth: Math.min(150, implicitWidth)
            text: bar.title
            textFormat: Text.PlainText
            color: bar.foreground
            font.bold: true
            font.pixelSize: Theme.fontSizeTitle
            elide: Text.ElideRight
        }
        Row {
            id: actionRow
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
        }
        Item {
            Layout.fillWidth: true
        }
        IconAction {
            objectName: "settingsButton"
            visible: bar.appButtons && !bar.hides("/settings")
            iconSource: "../assets/icons/gear.svg"
            iconColor: bar.foreground
            iconSize: 20
            Accessible.name: "Settings"
            onClicked: Router.push("/settings")
        }
        IconAction {
            objectName: "themeSettingsButton"
            visible: bar.appButtons && !bar.hides("/settings/theme")
            iconSource: "../assets/icons/palette.svg"
            iconColor: bar.foreground
            iconSize: 20
            Accessible.name: "ThemeSettings"
            onClicked: Router.push("/settings/theme")
        }
        IconAction {
            objectName: "updateButton"
            visible: bar.appButtons && VersionProvider.hasUpdate
            iconSource: "../assets/icons/update.svg"
            iconColor: bar.foreground
            iconSize: 20
            Accessible.name: "Update"
            onClicked: DialogHost.open("UpdateDialog", {}, true)
        }
        IconAction {
            id: miniButton
            objectName: "miniWindowButton"
            visible: bar.appButtons
            iconSource: "../assets/icons/mini_window.svg"
            iconColor: bar.foreground
            iconSize: 20
            Accessible.name: "MiniWindow"
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: qsTr("Mini Window")
            onClicked: WindowBloc.enterMiniWindow()
        }
    }
}
