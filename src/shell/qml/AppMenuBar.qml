import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The window's menu bar. The play items and their shortcuts do not act themselves: they send
// their hotkey action, so keys, menu and system hotkeys take one path.
MenuBar {
    id: bar
    required property MenuBarController controller
    required property QtObject appWindow // the window it controls

    Menu {
        delegate: ShortcutMenuItem {}
        title: qsTr("Tonvale")
        Action {
            text: qsTr("Close Window")
            shortcut: "Ctrl+W"
            onTriggered: bar.controller.press("closeWindow", true)
        }
        MenuSeparator {}
        Action {
            text: qsTr("Quit")
            shortcut: StandardKey.Quit
            onTriggered: bar.controller.quit()
        }
    }
    Menu {
        delegate: ShortcutMenuItem {}
        title: qsTr("Play Control")
        Action {
            text: qsTr("Play/Pause")
            shortcut: "Space"
            onTriggered: bar.controller.press("playOrPause", false)
        }
        Action {
            text: qsTr("Previous")
            shortcut: "Ctrl+Left"
            onTriggered: bar.controller.press("previous", false)
        }
        Action {
            text: qsTr("Next")
            shortcut: "Ctrl+Right"
            onTriggered: bar.controller.press("next", false)
        }
        Action {
            text: qsTr("Volume Up")
            shortcut: "Ctrl+Up"
            onTriggered: bar.controller.press("volumeUp", false)
        }
        Action {
            text: qsTr("Volume Down")
            shortcut: "Ctrl+Down"
            onTriggered: bar.controller.press("volumeDown", false)
        }
        Action {
            text: qsTr("Like Song")
            shortcut: "Ctrl+L"
            onTriggered: bar.controller.press("likeOrDislike", false)
        }
        Menu {
            objectName: "playModeMenu"
            title: qsTr("Play Mode")
            Repeater {
                model: ["all", "shuffle", "one"]
                delegate: MenuItem {
                    required property string modelData
                    objectName: "playMode_" + modelData
                    // Read again when the mode or the language changes.
                    text: bar.controller.playMode, Qt.uiLanguage,
                          bar.controller.playModeTitle(modelData)
                    onTriggered: bar.controller.switchPlayMode(modelData)
                }
            }
        }
    }
    Menu {
        delegate: ShortcutMenuItem {}
        title: qsTr("Window")
        Action {
            text: qsTr("Minimize")
            onTriggered: bar.appWindow.showMinimized()
        }
        Action {
            text: qsTr("Zoom")
            onTriggered: bar.appWindow.visibility === Window.Maximized ? bar.appWindow.showNormal()
                                                                      : bar.appWindow.showMaximized()
        }
        MenuSeparator {}
        Action {
            text: qsTr("Toggle Full Screen")
            onTriggered: bar.appWindow.visibility === Window.FullScreen ? bar.appWindow.showNormal()
                                                                       : bar.appWindow.showFullScreen()
        }
    }
    Menu {
        delegate: ShortcutMenuItem {}
        title: qsTr("Help")
        Action {
            text: qsTr("FAQ")
            enabled: bar.controller.hasHelp("faq")
            onTriggered: bar.controller.openHelp("faq")
        }
        Action {
            text: qsTr("Official Website")
            enabled: bar.controller.hasHelp("website")
            onTriggered: bar.controller.openHelp("website")
        }
        Action {
            text: qsTr("Feedback and Suggestions")
            enabled: bar.controller.hasHelp("feedback")
            onTriggered: bar.controller.openHelp("feedback")
        }
    }
}
