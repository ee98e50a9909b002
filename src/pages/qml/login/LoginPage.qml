import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Pages

// The page through which servers are added: the side panel with the app and the chosen kind,
// the kind choice and the form side by side (moved by code only), and the result panel that
// slides over the form while a login runs or waits for an answer.
Rectangle {
    id: page
    objectName: "loginPage"
    color: Theme.surface

    readonly property bool portrait: height > width
    readonly property bool addingServer: LoginPageSwitch.addingServer
    property alias controller: login
    // The kind choice (0) or the form (1).
    property int pageIndex: 0
    // How long the form and the result panel slide, in ms (0: they jump).
    property int slideDuration: 300

    LoginController {
        id: login
    }

    // After the first frame the login starts over (also when a further server is added).
    Component.onCompleted: Qt.callLater(login.enterPage)

    function logoOf(kind) {
        const files = {
            "subsonic": "subsonic_logo.svg", "navidrome": "navidrome_logo.svg",
            "jellyfin": "jellyfin_logo.svg", "emby": "emby_logo.svg",
            "audioStation": "audio_station_logo.svg", "plex": "plex_logo.svg"
        }
        return files[kind] ? "qrc:/Tonvale/Pages/assets/images/" + files[kind] : ""
    }

    LoginSidePanel {
        id: side
        objectName: "loginSidePanel"
        controller: login
        portrait: page.portrait
        addingServer: page.addingServer
        logo: page.logoOf(login.api)
        x: 0
        y: 0
        width: page.portrait ? page.width : 200
        height: page.portrait ? 150 : page.height
    }

    Item {
        id: rest
        objectName: "loginArea"
        x: page.portrait ? 0 : side.width
        y: page.portrait ? side.height : 0
        width: page.width - x
        height: page.height - y
        clip: true

        Item {
            id: pages
            anchors.fill: parent
            anchors.topMargin: 50

            ConnectPage {
                id: connectPage
                controller: login
                width: pages.width
                height: pages.height
                x: -page.pageIndex * pages.width
                logoOf: page.logoOf
                onKindChosen: kind => {
                    login.chooseKind(kind)
                    page.pageIndex = 1
                    Qt.callLater(form.focusFirst)
                }
                Behavior on x {
                    NumberAnimation {
                        duration: page.slideDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
                    }
                }
            }
            LoginForm {
                id: form
                controller: login
                addingServer: page.addingServer
                width: pages.width
                height: pages.height
                x: (1 - page.pageIndex) * pages.width
                visible: page.pageIndex === 1 || x < pages.width
                onReselected: page.pageIndex = 0
                Behavior on x {
                    NumberAnimation {
                        duration: page.slideDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.42, 0, 1, 1, 1, 1]
                    }
                }
            }
        }

        LoginResultPanel {
            id: result
            objectName: "loginResultPanel"
            controller: login
            portrait: page.portrait
            width: rest.width
            height: rest.height
            y: login.state === "idle" ? rest.height : 0
            visible: y < rest.height
            Behavior on y {
                NumberAnimation {
                    duration: page.slideDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                }
            }
        }
    }

    // The window can be dragged by the strip along the top edge.
    Item {
        objectName: "loginDragArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 50
        DragHandler {
            target: null
            onActiveChanged: if (active && page.Window.window)
                page.Window.window.startSystemMove()
        }
    }
}
