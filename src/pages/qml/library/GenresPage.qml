import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The genres page: the server's genres as tiles 80 high in columns of 160 (no gaps), each
// painted with its gradient from the top-left to the bottom-right corner and titled in its
// middle. A click opens the genre (its albums or its own page, by the server kind).
PageFrame {
    id: page
    objectName: "genresPage"
    property var route: ({})
    property var arguments: ({})
    readonly property alias controller: controller
    readonly property alias grid: grid
    readonly property int columns: controller.columnsFor(width)
    // Embedded in the TV layout's libraries tab: no title, and the arrow keys move between the
    // tiles (Enter opens one).
    property bool embedded: false

    title: embedded ? "" : qsTr("Genres")
    backgroundColor: embedded ? "transparent" : Theme.surface
    onActiveFocusChanged: {
        if (activeFocus && embedded)
            grid.forceActiveFocus()
    }

    GenresPageController {
        id: controller
        dark: Theme.dark
    }
    // After the first frame, as the page's other work.
    Component.onCompleted: Qt.callLater(() => controller.open())

    GridView {
        id: grid
        objectName: "genreGrid"
        anchors.fill: parent
        clip: true
        model: controller
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: page.columns > 0 ? Math.floor(width / page.columns) : width
        cellHeight: 80
        ScrollBar.vertical: ScrollBar {}
        keyNavigationEnabled: page.embedded
        currentIndex: page.embedded ? 0 : -1
        Keys.enabled: page.embedded
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    || event.key === Qt.Key_Select)
                event.accepted = true
        }
        Keys.onReleased: event => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                 || event.key === Qt.Key_Select) && !event.isAutoRepeat && grid.currentIndex >= 0) {
                event.accepted = true
                controller.openGenre(grid.currentIndex)
            }
        }

        delegate: ItemDelegate {
            id: cell
            required property int index
            required property string title
            required property color firstColor
            required property color secondColor
            objectName: "genreTile"
            width: grid.cellWidth
            height: grid.cellHeight
            padding: 4
            hoverEnabled: true
            onClicked: controller.openGenre(cell.index)
            background: null

            contentItem: Rectangle {
                id: card
                radius: 4
                clip: true
                color: cell.firstColor
                border.width: cell.hovered || cell.visualFocus ? 2
                            : page.embedded && cell.GridView.isCurrentItem && grid.activeFocus ? 4 : 0
                border.color: Theme.primary
                // A vertical gradient turned onto the diagonal: its ends meet the corners.
                Rectangle {
                    readonly property real diagonal: Math.sqrt(card.width * card.width + card.height * card.height)
                    anchors.centerIn: parent
                    width: diagonal > 0 ? 2 * card.width * card.height / diagonal : 0
                    height: diagonal
                    rotation: Math.atan2(card.height, card.width) * 180 / Math.PI - 90
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: cell.firstColor }
                        GradientStop { position: 1.0; color: cell.secondColor }
                    }
                }
                Label {
                    objectName: "genreTitle"
                    anchors.centerIn: parent
                    width: parent.width - 16
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.title
                    textFormat: Text.PlainText
                    color: Theme.onSurface
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        footer: LoadMoreFooter {
            width: grid.width
            status: controller.status
            bottomInset: page.musicBarInset
            onRetry: controller.load()
        }
    }
}
