import QtQuick
import Tonvale.Shell
import Tonvale.Views

// Everything around the pages: the desktop shell (or, in the mini window, its one bar), then
// the dialog layer, the loading overlay and the toasts above it.
Item {
    id: shell
    objectName: "shellView"

    // The desktop shell, or in the TV layout the full-window TV shell (switched at run time
    // by the connect page's long press).
    Loader {
        objectName: "desktopLayer"
        anchors.fill: parent
        visible: !WindowBloc.isMini
        active: !TvMode.active
        sourceComponent: ShellLayout {}
    }
    Loader {
        id: tvLayer
        objectName: "tvLayer"
        anchors.fill: parent
        visible: !WindowBloc.isMini
        active: TvMode.active
        focus: true
        sourceComponent: TvShell {}
        onLoaded: {
            if (!LoginPageSwitch.showLogin)
                forceActiveFocus()
        }
    }
    // The loading overlay and the login page take the keys while they show; the TV pages,
    // worked by keys only, take them back (with the control that had them) when they go.
    Connections {
        target: ToastHost
        function onLoadingChanged() {
            if (!ToastHost.loadingShown && tvLayer.item)
                tvLayer.forceActiveFocus()
        }
    }
    Connections {
        target: LoginPageSwitch
        function onChanged() {
            if (!LoginPageSwitch.showLogin && tvLayer.item)
                tvLayer.forceActiveFocus()
        }
    }
    Loader {
        anchors.fill: parent
        active: WindowBloc.isMini
        sourceComponent: MiniWindowBar {}
    }

    // The login page stands above the pages while it is switched on (first start, a further
    // server); it is made anew every time it shows. The mini window (the mini-window hotkey
    // reaches it) shows only its bar; the page keeps what was typed and comes back with the
    // normal window.
    Loader {
        objectName: "loginLayer"
        anchors.fill: parent
        visible: !WindowBloc.isMini
        active: LoginPageSwitch.showLogin
        source: "qrc:/Tonvale/Pages/qml/login/LoginPage.qml"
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
