import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 1000
    height: 600
    minimumWidth: 800
    minimumHeight: 500
    visible: true
    title: "Tonvale"

    Item {
        id: emptyPage
        objectName: "emptyPage"
        anchors.fill: parent
    }
}
