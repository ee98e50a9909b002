import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// The newest release: its name and build, its notes in the app's language, and "Update Now",
// which opens the version notes on the maker's website (the sheet stays open; in the TV
// layout it closes first, and the address page shows the notes' address).
ActionSheet {
    id: dialog
    objectName: "updateDialog"

    title: qsTr("Latest version is %1").arg(
        VersionProvider.latestVersion + "(" + VersionProvider.latestBuild + ")")
    bodyText: {
        const lines = [qsTr("Update content:")]
        for (const note of VersionProvider.releaseNotes)
            lines.push("- " + note)
        return lines.join("\n")
    }
    actionLabel: qsTr("Update Now")
    closesOnAction: false
    onAction: {
        if (TvMode.active)
            DialogHost.close()
        VersionProvider.openVersionNotes()
    }
}
