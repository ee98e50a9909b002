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
        color: row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.12) : "transparent"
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
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.description.length > 0
                text: row.description
                textFormat: Text.PlainText
                color: Theme.onSurfaceVariant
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
            color: Theme.onSurfaceVariant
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
            color: Theme.onSurfaceVariant
            font.pixelSize: 20
        }
        Switch {
            id: toggle
            objectName: "rowSwitch"
            visible: row.isSwitch
            checked: row.switchOn
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => row.switchOn)
                row.toggled(wanted)
            }
        }
    }
}
