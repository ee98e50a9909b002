import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tonvale.Shell
import Tonvale.Views

// One row of a settings section: a tile icon, the label with an optional description, and at
// the end a switch, a text, a check mark, an arrow or the row's own items.
ItemDelegate {
    id: row
    property string label
    property string description
    property url iconSource
    property color iconBackground: "#9E9E9E"
    // A picture drawn as it is (a server's logo), 30 by 30, instead of the tile icon.
    property url logoSource
    property string trailingText
    property bool arrow: false
    property bool checkMark: false
    property bool isSwitch: false
    property bool switchOn: false
    default property alias trailingItems: extra.data
    signal toggled(bool on)
    // Found by the settings frame's key navigation.
    readonly property bool settingsRow: true
    readonly property bool tv: TvMode.active
    readonly property bool focused: tv && activeFocus
    readonly property color textColor: focused ? "black" : tv ? "white" : Theme.onSurface
    readonly property color secondaryColor: focused ? Qt.rgba(0, 0, 0, 0.6)
                                          : tv ? Qt.rgba(1, 1, 1, 0.54) : Theme.onSurfaceVariant

    // The row's choice pop-up, when it holds one.
    function choiceMenu() {
        for (let i = 0; i < extra.children.length; ++i) {
            const child = extra.children[i]
            if (child.popup !== undefined && child.options !== undefined)
                return child
        }
        return null
    }
    function isConfirmKey(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select
    }
    // The confirm key of the TV layout: a switch toggles, a choice opens its pop-up (worked
    // with Up, Down and Enter; the focus comes back when it closes), another row is pressed.
    Keys.onPressed: event => {
        if (row.tv && row.isConfirmKey(event.key))
            event.accepted = true
    }
    Keys.onReleased: event => {
        if (!row.tv || !row.isConfirmKey(event.key) || event.isAutoRepeat)
            return
        event.accepted = true
        const menu = row.choiceMenu()
        if (menu) {
            menu.forceActiveFocus()
            menu.popup.open()
            menu.popup.closed.connect(function back() {
                menu.popup.closed.disconnect(back)
                row.forceActiveFocus()
            })
            return
        }
        row.clicked()
    }

    width: parent ? parent.width : 0
    height: Math.max(46, texts.implicitHeight + 24, extra.implicitHeight + 12)
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    onClicked: {
        if (row.isSwitch)
            row.toggled(!row.switchOn)
    }
    background: Rectangle {
        radius: 10
        color: row.focused ? "white" : row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 10
        Image {
            visible: row.logoSource.toString().length > 0
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            source: row.logoSource
            sourceSize: Qt.size(60, 60)
            fillMode: Image.PreserveAspectFit
        }
        SettingsTileIcon {
            visible: row.iconSource.toString().length > 0
            iconSource: row.iconSource
            backgroundColor: row.iconBackground
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.label
                textFormat: Text.PlainText
                color: row.textColor
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.description.length > 0
                text: row.description
                textFormat: Text.PlainText
                color: row.secondaryColor
                font.pixelSize: Theme.fontSizeSmall
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: extra
            spacing: 6
        }
        Label {
            objectName: "trailingText"
            visible: row.trailingText.length > 0
            text: row.trailingText
            textFormat: Text.PlainText
            color: row.secondaryColor
        }
        Label {
            objectName: "checkMark"
            visible: row.checkMark
            text: "\u2713"
            color: Theme.primary
            font.bold: true
        }
        Label {
            visible: row.arrow
            text: "\u203A"
            color: row.secondaryColor
            font.pixelSize: 20
        }
        Switch {
            id: toggle
            objectName: "rowSwitch"
            visible: row.isSwitch
            checked: row.switchOn
            focusPolicy: row.tv ? Qt.NoFocus : Qt.StrongFocus
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => row.switchOn)
                row.toggled(wanted)
            }
        }
    }
}
