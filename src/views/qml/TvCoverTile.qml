import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The square cover card of the TV grids: the cover (the app icon while there is no picture,
// with the placeholder on it), the title ("Unknown" without one) and the subtitle. The card
// takes the keyboard focus; while it has it the card grows (its outer spacing shrinks) and
// its texts turn fully white. Releasing Enter, Return or Select presses it.
FocusScope {
    id: root
    property alias itemId: cover.itemId
    property alias coverArtId: cover.coverArtId
    property alias coverType: cover.coverType
    property alias serverId: cover.serverId
    property alias album: cover.album
    property alias artist: cover.artist
    property string title: ""
    property string subtitle: ""
    property real size: 120
    property real radius: 8
    property alias fillMode: cover.fillMode
    property Component placeholder: null
    property bool circular: false
    // The card looks focused while it has the focus, or while its grid says so.
    property bool focused: activeFocus
    readonly property real inset: focused ? 0 : 8
    signal pressed()

    implicitWidth: size
    implicitHeight: size + 56
    // The card grows by its spacing when focused: the cover takes the whole width.
    activeFocusOnTab: true

    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    Keys.onPressed: event => {
        if (isConfirmKey(event.key))
            event.accepted = true
    }
    Keys.onReleased: event => {
        if (!isConfirmKey(event.key) || event.isAutoRepeat)
            return
        event.accepted = true
        root.pressed()
    }

    Column {
        id: column
        x: root.inset
        y: root.inset
        width: root.size - 2 * root.inset
        spacing: 2
        Behavior on width {
            NumberAnimation { duration: 200 }
        }
        Rectangle {
            width: column.width
            height: column.width
            radius: root.circular ? width / 2 : root.radius
            color: "#424242" // grey 800
            Image {
                anchors.fill: parent
                anchors.margins: parent.width * 0.15
                visible: !cover.controller.source
                source: "qrc:/Tonvale/Shell/assets/icons/app_icon.svg"
                sourceSize: Qt.size(128, 128)
                fillMode: Image.PreserveAspectFit
                opacity: 0.35
            }
            CoverImageView {
                id: cover
                anchors.fill: parent
                size: column.width
                radius: root.circular ? width / 2 : root.radius
                delayed: false
                placeholderColor: "transparent"
                placeholder: root.placeholder
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    root.forceActiveFocus()
                    root.pressed()
                }
            }
        }
        Label {
            objectName: "tvTileTitle"
            width: column.width
            leftPadding: 8
            rightPadding: 8
            text: root.title.length > 0 ? root.title : qsTr("Unknown")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 16
            color: root.focused ? "white" : Qt.rgba(1, 1, 1, 0.7)
        }
        Label {
            visible: root.subtitle.length > 0
            width: column.width
            leftPadding: 8
            rightPadding: 8
            text: root.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            color: root.focused ? "white" : Qt.rgba(1, 1, 1, 0.54)
        }
    }
}
