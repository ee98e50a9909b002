import QtQuick
import Tonvale.Shell
import Tonvale.Views

// Everything around the pages: the page area, then the dialog layer, the loading overlay and
// the toasts above it.
Item {
    id: shell
    objectName: "shellView"

    Item {
        id: pageArea
        anchors.fill: parent

        PageStack {
            id: pages
            anchors.fill: parent
        }

        // Until the sidebar holds it, the running background task shows in the bottom corner.
        BackgroundTaskIndicator {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Theme.spacing * 2
            width: 200
        }
    }

    // The login page stands above the pages while it is switched on (first start, a further
    // server); it is made anew every time it shows.
    Loader {
        objectName: "loginLayer"
        anchors.fill: parent
        active: LoginPageSwitch.showLogin
        source: "qrc:/Tonvale/Pages/qml/login/LoginPage.qml"
    }

    DialogOverlay {
        anchors.fill: parent
    }
    LoadingLayer {
        anchors.fill: parent
    }
    ToastLayer {
        anchors.fill: parent
    }
}
