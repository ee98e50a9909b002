import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// Slides over the form while the login is not idle; one view per login state.
Rectangle {
    id: panel
    property var controller
    property bool portrait: false
    color: "#013C6B"

    readonly property string loginState: controller ? controller.state : "idle"
    readonly property var views: ({
        "loading": waiting, "success": success, "fail": failure,
        "selectHost": addressChoice, "selectPlexServer": plexChoice, "otp": codeEntry
    })

    Loader {
        id: view
        objectName: "loginResultView"
        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 16 + (panel.portrait ? 80 : 0)
        sourceComponent: panel.views[panel.loginState] || null
    }

    component Title: Label {
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        color: "white"
        font.pixelSize: Theme.fontSizeHeadline
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    component Emoji: Label {
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        // A font without colour glyphs draws the face in the text colour: light on the blue.
        color: "white"
        font.pixelSize: 100
        horizontalAlignment: Text.AlignHCenter
    }
    component WideButton: Button {
        width: 180
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    }
    component ChoiceList: Rectangle {
        property alias model: rows.model
        property alias delegate: rows.delegate
        property alias list: rows
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: Math.min(380, view.width)
        height: Math.min(300, rows.contentHeight + 8)
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.3)
        ListView {
            id: rows
            anchors.fill: parent
            anchors.margins: 4
            clip: true
            focus: true
        }
    }

    Component {
        id: waiting
        Column {
            objectName: "loginWaitingView"
            anchors.centerIn: parent
            spacing: 20
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Logging in...")
                color: "white"
                font.pixelSize: Theme.fontSizeTitle
            }
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: true
            }
        }
    }

    Component {
        id: success
        Column {
            objectName: "loginSuccessView"
            anchors.centerIn: parent
            width: parent.width
            spacing: 16
            Title { text: qsTr("Login Success") }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Please enjoy the ocean of music~")
                color: "white"
            }
            Emoji { text: "🎉" }
            WideButton {
                objectName: "enterHomeButton"
                text: qsTr("Enter Home Page")
                highlighted: true
                onClicked: panel.controller.enterHome()
            }
        }
    }

    Component {
        id: failure
        Column {
            objectName: "loginFailureView"
            anchors.centerIn: parent
            width: parent.width
            spacing: 16
            Title { text: qsTr("Login Failed") }
            ScrollView {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 420)
                height: Math.min(90, messages.implicitHeight)
                clip: true
                Column {
                    id: messages
                    width: Math.min(panel.width - 32, 420)
                    spacing: 4
                    Label {
                        objectName: "loginFailureMessage"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        color: "#ffcdd2"
                        text: panel.controller.error.length > 0
                              ? panel.controller.error
                              : qsTr("Please check your network or credentials")
                    }
                    // What the connection reported, in its own words.
                    Label {
                        objectName: "loginFailureDetail"
                        width: parent.width
                        visible: text.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        color: "#b0bec5"
                        font.pixelSize: Theme.fontSizeSmall
                        text: panel.controller.errorDetail
                    }
                }
            }
            Emoji {
                objectName: "loginFailureFace"
                text: "😩"
            }
            WideButton {
                objectName: "reloginButton"
                text: qsTr("Relogin")
                onClicked: panel.controller.backToForm()
            }
        }
    }

    Component {
        id: codeEntry
        Column {
            objectName: "verificationCodeView"
            anchors.centerIn: parent
            width: parent.width
            spacing: 16
            function submit() {
                if (panel.loginState !== "loading" && code.text.length >= 6)
                    panel.controller.submitCode(code.text)
            }
            Title { text: qsTr("Enter Verification Code") }
            TextField {
                id: code
                objectName: "verificationCodeField"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(380, parent.width)
                placeholderText: qsTr("6-digit verification code")
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                focus: true
                Component.onCompleted: forceActiveFocus()
                onAccepted: parent.submit()
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("The device will be remembered after successful login")
                color: "white"
                font.pixelSize: Theme.fontSizeSmall
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Button {
                    objectName: "codeBackButton"
                    text: qsTr("Back")
                    onClicked: panel.controller.backToForm()
                }
                Button {
                    objectName: "codeContinueButton"
                    text: qsTr("Continue")
                    highlighted: true
                    enabled: panel.loginState !== "loading" && code.text.length >= 6
                    onClicked: parent.parent.submit()
                }
            }
        }
    }

    Component {
        id: plexChoice
        Column {
            objectName: "plexServerChoiceView"
            anchors.centerIn: parent
            width: parent.width
            spacing: 16
            Title { text: qsTr("Please select a media library") }
            ChoiceList {
                model: panel.controller.plexServers
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    readonly property bool marked: modelData.name === panel.controller.selectedPlexServer
                    width: ListView.view.width
                    height: 52
                    onClicked: panel.controller.selectPlexServer(modelData.name)
                    contentItem: Row {
                        spacing: 10
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/Tonvale/Pages/assets/images/plex_logo.svg"
                            sourceSize: Qt.size(26, 26)
                            width: 26
                            height: 26
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: row.width - 100
                            Label {
                                width: parent.width
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                color: "white"
                                elide: Text.ElideRight
                            }
                            Label {
                                width: parent.width
                                text: row.modelData.product
                                textFormat: Text.PlainText
                                color: "#b0bec5"
                                font.pixelSize: Theme.fontSizeSmall
                                elide: Text.ElideRight
                            }
                        }
                        Item {
                            width: 24
                            height: 24
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.marked
                            BusyIndicator {
                                anchors.fill: parent
                                visible: panel.controller.plexBusy
                                running: visible
                            }
                            Label {
                                objectName: "plexServerMark"
                                anchors.centerIn: parent
                                visible: !panel.controller.plexBusy
                                text: panel.controller.plexFailed ? "\u2716" : "\u2714"
                                color: panel.controller.plexFailed ? "#f44336" : "#4caf50"
                                font.pixelSize: 18
                            }
                        }
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Button {
                    text: qsTr("Back")
                    onClicked: panel.controller.backToForm()
                }
                Button {
                    objectName: "plexContinueButton"
                    text: qsTr("Continue")
                    highlighted: true
                    enabled: !panel.controller.plexBusy
                    onClicked: panel.controller.connectPlexServer()
                }
            }
        }
    }

    Component {
        id: addressChoice
        Column {
            id: choice
            objectName: "addressChoiceView"
            anchors.centerIn: parent
            width: parent.width
            spacing: 16
            property int selected: 0
            Title { text: qsTr("Select Login URL") }
            ChoiceList {
                id: addresses
                model: panel.controller.hosts
                delegate: ItemDelegate {
                    id: address
                    required property string modelData
                    required property int index
                    width: ListView.view.width
                    height: 44
                    focus: index === 0
                    onClicked: choice.selected = index
                    contentItem: Row {
                        spacing: 10
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            text: address.modelData.startsWith("https") ? "\ud83d\udd12" : "\ud83c\udf10"
                            color: "white"
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: address.width - 80
                            text: address.modelData
                            textFormat: Text.PlainText
                            color: "#b0bec5"
                            elide: Text.ElideMiddle
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: choice.selected === address.index
                            text: "\u2714"
                            color: "#4caf50"
                        }
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Button {
                    text: qsTr("Back")
                    onClicked: panel.controller.backToForm()
                }
                Button {
                    objectName: "addressLoginButton"
                    text: qsTr("Login")
                    highlighted: true
                    onClicked: {
                        const hosts = panel.controller.hosts
                        if (hosts.length > 0)
                            panel.controller.loginWithAddress(hosts[choice.selected])
                    }
                }
            }
        }
    }
}
