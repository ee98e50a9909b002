import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The first running background task that is not a download; a press opens the task panel.
AbstractButton {
    id: indicator
    objectName: "backgroundTaskIndicator"
    visible: BackgroundTasks.indicatorText.length > 0
    implicitHeight: visible ? column.implicitHeight + 8 : 0
    onClicked: BackgroundTasks.showBackgroundTasksDialog()

    contentItem: Column {
        id: column
        spacing: 4
        Label {
            width: indicator.width
            text: BackgroundTasks.indicatorText
            font.pixelSize: 12
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.6)
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        ProgressBar {
            width: indicator.width
            indeterminate: true
        }
    }
}
