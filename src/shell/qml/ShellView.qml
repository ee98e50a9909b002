import QtQuick
import Tonvale.Shell
import Tonvale.Views

// Everything around the pages: the desktop shell (or, in the mini window, its one bar), then
// the dialog layer, the loading overlay and the toasts above it.
Item {
    id: shell
    objectName: "shellView"

    ShellLayout {
        anchors.fill: parent
        visible: !WindowBloc.isMini
    }
    Loader {
        anchors.fill: parent
        active: WindowBloc.isMini
        sourceComponent: MiniWindowBar {}
    }

    // The mini window has no room for dialogs; they come back with the normal window.
    Item {
        anchors.fill: parent
        visible: !WindowBloc.isMini
        DialogOverlay {
            anchors.fill: parent
        }
    }
    LoadingLayer {
        anchors.fill: parent
    }
    ToastLayer {
        anchors.fill: parent
    }
}
