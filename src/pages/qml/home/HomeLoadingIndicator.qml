import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// What loads now, at the right of the TV tab header: the first background task's text (or its
// kind's label), else how many home sections are loading; nothing while nothing loads.
Row {
    id: indicator
    objectName: "homeLoadingIndicator"
    readonly property int loadingSections: controller.loadingCount
    readonly property string taskText: BackgroundTasks.firstTaskText
    readonly property string text: taskText.length > 0
        ? taskText : qsTr("Loading recommended data (%1)").arg(loadingSections)
    visible: loadingSections > 0 || taskText.length > 0
    spacing: 8

    HomePageController {
        id: controller
    }

    BusyIndicator {
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        padding: 0
        running: indicator.visible
    }
    Label {
        objectName: "homeLoadingText"
        anchors.verticalCenter: parent.verticalCenter
        text: indicator.text
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.7)
        font.pixelSize: 14
        elide: Text.ElideRight
        width: Math.min(implicitWidth, 320)
    }
}
