import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The shell's page stack, driven by the Router. Page changes are instant both ways.
StackView {
    id: stack
    objectName: "pageStack"

    pushEnter: null
    pushExit: null
    popEnter: null
    popExit: null
    replaceEnter: null
    replaceExit: null

    function pageUrl(route) {
        return "qrc:/Tonvale/Pages/qml/" + route.page + ".qml"
    }
    function pageProperties(route) {
        return { "route": route, "arguments": route.arguments }
    }
    function showAll(routes) {
        stack.clear(StackView.Immediate)
        for (let i = 0; i < routes.length; ++i)
            stack.push(pageUrl(routes[i]), pageProperties(routes[i]), StackView.Immediate)
    }

    Component.onCompleted: showAll([Router.current])

    Connections {
        target: Router
        function onPagePushed(route) {
            stack.push(stack.pageUrl(route), stack.pageProperties(route), StackView.Immediate)
        }
        function onPagePopped() {
            stack.pop(StackView.Immediate)
        }
        function onPageReplaced(route) {
            stack.replace(stack.pageUrl(route), stack.pageProperties(route), StackView.Immediate)
        }
        function onPagesReset(routes) {
            stack.showAll(routes)
        }
    }
}
