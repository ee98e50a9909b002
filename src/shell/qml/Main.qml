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
    // The mini window (300 × 50) is only its bar: the menu bar hides there, its shortcuts stay.
    menuBar: Loader {
        active: window.menuBarController !== null
        visible: !WindowBloc.isMini
        sourceComponent: AppMenuBar {
            controller: window.menuBarController
            appWindow: window
        }
    }
    title: audioHandler ? audioHandler.windowTitle : qsTr("Tonvale")
    color: Theme.background
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    ShellView {
        anchors.fill: parent
    }
}
