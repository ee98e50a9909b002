import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views

// A list of choices as a sheet (sort orders, filters, quantities), shown through DialogHost:
//
//     DialogHost.open("OptionListSheet", { title: qsTr("Sort"), options: [
//         { label: qsTr("Title"), trailing: "check", enabled: true, value: 0 }, ... ] })
//         .finished.connect(...)   // or handle `selected`
//
// Each option: `label`, `leading` / `trailing` (icon names of the shell's icons, optional),
// `enabled` (default true), `value`. A tap on an enabled option emits `selected(index)` and
// closes the sheet with {index, value}; a disabled option shows a mark and ignores taps.
DialogSheet {
    id: sheet
    objectName: "optionListSheet"

    property string title
    property var options: []
    signal selected(int index)

    // The content height; the overlay gives a bottom sheet this height while it is under half
    // the window, else half the window (and the list scrolls).
    readonly property real contentHeight: options.length * 48 + 70
    implicitHeight: contentHeight
    showDragHandle: true
    allCorners: false

    header: Label {
        x: 16
        width: parent.width - 32
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: sheet.title
        textFormat: Text.PlainText
        color: Theme.onSurface
        font.bold: true
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    ListView {
        id: list
        objectName: "optionList"
        anchors.fill: parent
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.options
        delegate: ItemDelegate {
            id: option
            required property int index
            required property var modelData
            readonly property bool optionEnabled: modelData.enabled === undefined || modelData.enabled
            objectName: "option_" + index
            width: ListView.view.width
            height: 48
            leftPadding: 16
            rightPadding: 16
            hoverEnabled: optionEnabled
            background: Rectangle {
                color: option.optionEnabled && option.hovered
                    ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08) : "transparent"
            }
            contentItem: Row {
                spacing: 8
                Item {
                    width: 24
                    height: 24
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        anchors.fill: parent
                        visible: !!option.modelData.leading
                        source: visible ? "qrc:/Tonvale/Shell/assets/icons/" + option.modelData.leading + ".svg" : ""
                        sourceSize: Qt.size(48, 48)
                    }
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: option.width - 32 - 24 - 8 - trailingIcon.width - disabledIcon.width - 16
                    text: option.modelData.label
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: option.optionEnabled ? Theme.onSurface
                        : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.5)
                }
                Image {
                    id: trailingIcon
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !!option.modelData.trailing
                    width: visible ? 20 : 0
                    height: 20
                    source: visible ? "qrc:/Tonvale/Shell/assets/icons/" + option.modelData.trailing + ".svg" : ""
                    sourceSize: Qt.size(40, 40)
                }
                Image {
                    id: disabledIcon
                    objectName: "disabledMark"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !option.optionEnabled
                    width: visible ? 18 : 0
                    height: 18
                    source: "qrc:/Tonvale/Shell/assets/icons/disabled.svg"
                    sourceSize: Qt.size(36, 36)
                    opacity: 0.5
                }
            }
            onClicked: {
                if (!optionEnabled)
                    return
                sheet.selected(index)
                DialogHost.close({ "index": index, "value": modelData.value })
            }
        }
    }
}
