import QtQuick
import QtQuick.Controls
import Tonvale.Shell
import Tonvale.Views
import Tonvale.Pages

// The last request to the custom lyric API and its answer, as the page's own copy: "Refresh"
// takes a new one.
SettingsPageScaffold {
    id: page
    objectName: "latestRequestPage"
    property var route: ({})
    property var arguments: ({})
    title: qsTr("Latest Request")

    toolbarActions: [
        IconAction {
            objectName: "refreshIcon"
            iconSource: "qrc:/Tonvale/Shell/assets/icons/replay.svg"
            iconColor: Theme.onSurface
            iconSize: 20
            Accessible.name: qsTr("Refresh")
            onClicked: controller.refresh()
        },
        Button {
            objectName: "refreshButton"
            flat: true
            palette.windowText: Theme.primary
            palette.buttonText: Theme.primary
            text: qsTr("Refresh")
            onClicked: controller.refresh()
        }
    ]

    LatestRequestController {
        id: controller
    }

    component TextSection: SettingsSection {
        id: textSection
        property string text
        height: visible ? implicitHeight : 0
        TextEdit {
            objectName: "sectionText"
            width: parent ? parent.width : 0
            leftPadding: 12
            rightPadding: 12
            topPadding: 10
            bottomPadding: 10
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: textSection.text
            color: Theme.onSurface
            selectionColor: Theme.primary
        }
    }

    TextSection {
        objectName: "addressSection"
        visible: controller.hasRecord
        title: qsTr("Request Address")
        text: controller.url
    }
    TextSection {
        objectName: "methodSection"
        visible: controller.hasRecord
        title: qsTr("Request Method")
        text: controller.method
    }
    TextSection {
        objectName: "requestHeaderSection"
        visible: controller.requestHeaders.length > 0
        title: qsTr("Request Header")
        text: controller.requestHeaders
    }
    TextSection {
        objectName: "responseCodeSection"
        visible: controller.hasStatusCode
        title: qsTr("Response Code")
        text: String(controller.statusCode)
    }
    TextSection {
        objectName: "responseHeaderSection"
        visible: controller.responseHeaders.length > 0
        title: qsTr("Response Header")
        text: controller.responseHeaders
    }
    TextSection {
        objectName: "responseBodySection"
        visible: controller.hasBody
        title: qsTr("Response Body")
        text: controller.body
    }
}
