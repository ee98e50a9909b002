import QtQuick
import Tonvale.Host

// The status item's strip: the lyric line and the app button; the play buttons while the
// pointer is over it.
Item {
    id: root
    required property StatusBarControlView view
    required property QtObject strip
    width: view.width
    height: view.buttonHeight

    function iconFile(name) {
        switch (name) {
        case "pause": return "MenuBarExtraPauseIcon.svg"
        case "play": return "MenuBarExtraPlayIcon.svg"
        case "previous": return "MenuBarExtraPreviousIcon.svg"
        case "next": return "MenuBarExtraNextIcon.svg"
        case "love": return "MenuBarExtraLoveIcon.svg"
        case "unlove": return "MenuBarExtraUnloveIcon.svg"
        }
        return ""
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "#cc1e1e1e"
    }

    HoverHandler {
        onHoveredChanged: hovered ? root.view.mouseEntered() : root.view.mouseExited()
    }

    Item {
        id: lyricBox
        objectName: "lyricView"
        visible: root.view.lyriceViewVisible
        x: 0
        width: root.view.width - root.view.buttonWidth
        height: parent.height
        clip: true

        Text {
            id: lyricText
            objectName: "lyricText"
            text: root.view.lyricView.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            anchors.verticalCenter: parent.verticalCenter
            x: 0
            function measureWith(textFont) {
                if (root.view)
                    root.view.lyricView.font = textFont
            }
            Component.onCompleted: measureWith(lyricText.font)
            onFontChanged: measureWith(lyricText.font)

            NumberAnimation on x {
                id: slide
                running: false
            }
            Connections {
                target: root.view.lyricView
                function onSlideChanged() {
                    slide.stop()
                    lyricText.x = 0
                    if (root.view.lyricView.sliding) {
                        slide.from = 0
                        slide.to = -root.view.lyricView.slideDistance
                        slide.duration = root.view.lyricView.slideDuration
                        slide.start()
                    }
                }
            }
        }
        // The strip has no title bar: the lyric line is where it is dragged.
        MouseArea {
            anchors.fill: parent
            onPressed: root.strip.beginMove()
        }
    }

    Repeater {
        model: root.view.buttonSlots
        delegate: StripButton {
            required property var modelData
            objectName: "button_" + modelData.name
            x: modelData.x
            icon: "qrc:/Tonvale/Host/assets/icons/" + root.iconFile(modelData.name)
            onClicked: root.view.press(modelData.name)
        }
    }

    StripButton {
        objectName: "appButton"
        x: root.view.appButtonX
        icon: "qrc:/Tonvale/Host/assets/icons/MenuBarExtraAppIcon.svg"
        onClicked: root.view.pressAppButton()
    }

    component StripButton: Item {
        id: button
        property alias icon: image.source
        signal clicked()
        y: 0
        width: root.view.buttonWidth
        height: root.view.buttonHeight
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: area.containsMouse ? "#40ffffff" : "transparent"
        }
        Image {
            id: image
            anchors.centerIn: parent
            width: 16
            height: 16
            sourceSize: Qt.size(16, 16)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.clicked()
        }
    }
}
