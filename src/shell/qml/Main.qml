import QtQuick
import QtQuick.Controls
import Tonvale.Shell

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1000
    height: 600
    // Shown by the start-up once the stored window frame is restored.
    visible: false
    // The start-up hands in the system media side, whose title follows the playing song.
    property QtObject audioHandler: null
    // The start-up hands in what the menu bar reads and does.
    property MenuBarController menuBarController: null
    // The mini window (300 × 50) is only its bar, and the TV layout is worked with a remote: the
    // menu bar hides in both, its shortcuts stay.
    menuBar: Loader {
        active: window.menuBarController !== null
        visible: !WindowBloc.isMini && !TvMode.active
        sourceComponent: AppMenuBar {
            controller: window.menuBarController
            appWindow: window
        }
    }
    title: audioHandler ? audioHandler.windowTitle : qsTr("Tonvale")
    color: Theme.background
    // Every stock control (buttons, list entries, menus, tool tips) takes the theme's colours.
    palette.window: Theme.surface
    palette.windowText: Theme.onSurface
    palette.base: Theme.surface
    palette.alternateBase: Theme.surfaceVariant
    palette.text: Theme.onSurface
    palette.placeholderText: Theme.onSurfaceVariant
    palette.button: Theme.surfaceVariant
    palette.buttonText: Theme.onSurfaceVariant
    palette.brightText: Theme.onError
    palette.highlight: Theme.primary
    palette.highlightedText: Theme.onPrimary
    palette.light: Qt.lighter(Theme.surfaceVariant, Theme.dark ? 1.25 : 1.04)
    palette.midlight: Qt.darker(Theme.surfaceVariant, Theme.dark ? 0.9 : 1.06)
    palette.mid: Theme.outlineVariant
    palette.dark: Theme.outline
    palette.shadow: Theme.shadow
    palette.link: Theme.primary
    palette.linkVisited: Theme.tertiary
    palette.toolTipBase: Theme.inverseSurface
    palette.toolTipText: Theme.inverseOnSurface
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    ShellView {
        anchors.fill: parent
    }
}
