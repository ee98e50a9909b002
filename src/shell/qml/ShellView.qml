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

    DialogOverlay {
        anchors.fill: parent
        visible: !WindowBloc.isMini
    }
    LoadingLayer {
        anchors.fill: parent
    }
    ToastLayer {
        anchors.fill: parent
    }
}
