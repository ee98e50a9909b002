import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1000
    height: 600
    minimumWidth: 800
    minimumHeight: 500
    // Shown by the start-up once the stored window frame is restored.
    visible: false
    // The start-up hands in the system media side, whose title follows the playing song.
    property QtObject audioHandler: null
    title: audioHandler ? audioHandler.windowTitle : "Tonvale"

    Item {
        id: emptyPage
        objectName: "emptyPage"
        anchors.fill: parent
    }
}
