import QtQuick
import QtQuick.Controls
import Tonvale.Shell

// The shell's page stack, driven by the Router. Page changes are instant both ways. The stack
// of one layout (desktop or TV) follows the Router only while that layout is in use.
StackView {
    id: stack
    objectName: "pageStack"
    property bool forTv: false
    function inUse() {
        return stack.forTv === TvMode.active
    }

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

    Component.onCompleted: {
        if (inUse())
            showAll([Router.current])
    }

    Connections {
        target: Router
        function onPagePushed(route) {
            if (!stack.inUse())
                return
            stack.push(stack.pageUrl(route), stack.pageProperties(route), StackView.Immediate)
        }
        function onPagePopped() {
            if (!stack.inUse())
                return
            stack.pop(StackView.Immediate)
        }
        function onPageReplaced(route) {
            if (!stack.inUse())
                return
            stack.replace(stack.pageUrl(route), stack.pageProperties(route), StackView.Immediate)
        }
        function onPagesReset(routes) {
            if (!stack.inUse())
                return
            stack.showAll(routes)
        }
    }
}
