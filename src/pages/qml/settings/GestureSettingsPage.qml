import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The double-tap gestures of the control bar, one switch each, saved at once.
SettingsPageScaffold {
    id: page
    objectName: "gestureSettingsPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Enhanced Gestures")

    readonly property string icons: "qrc:/Tonvale/Shell/assets/icons/"

    GestureSettingsController {
        id: controller
    }

    SettingsSection {
        objectName: "controlBarSection"
        title: qsTr("Control Bar")
        SettingsRow {
            objectName: "doubleTapCoverRow"
            label: qsTr("Double Tap Cover to Favorite Song")
            iconSource: page.icons + "album.svg"
            iconBackground: "#E53935"
            isSwitch: true
            switchOn: controller.doubleTapBarCover
            onToggled: on => controller.doubleTapBarCover = on
        }
        SettingsRow {
            objectName: "doubleTapLyricRow"
            label: qsTr("Double Tap Lyric to Toggle Translation/Next Line")
            iconSource: page.icons + "music_list.svg"
            iconBackground: "#1E88E5"
            isSwitch: true
            switchOn: controller.doubleTapBarLyric
            onToggled: on => controller.doubleTapBarLyric = on
        }
        SettingsRow {
            objectName: "doubleTapListRow"
            label: qsTr("Double Tap List Icon to Jump to Playing List")
            iconSource: page.icons + "queue.svg"
            iconBackground: "#43A047"
            isSwitch: true
            switchOn: controller.doubleTapNowPlayingList
            onToggled: on => controller.doubleTapNowPlayingList = on
        }
    }
}
