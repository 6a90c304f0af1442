pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tovra

// A modal sheet that rises from the bottom of the window, only as tall as its content
// (a column whose children set their width to the sheet's) up to a share of the window,
// the content scrolling beyond it. A tap outside it, Escape or a downward drag closes it.
Popup {
    id: sheet
    default property alias content: column.data
    // 0 while hidden, 1 while fully shown; the transitions move it in between.
    property real shown: 0
    property real dragOffset: 0
    // What a screen reader calls the sheet: the name of the dialog its frame is.
    property string accessibleName
    // Room under the last row, inside the scrolling content.
    property alias endPadding: column.bottomPadding

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(parent.width, 640) : 0
    // As tall as the content, up to nine sixteenths of the window.
    height: parent ? Math.min(column.implicitHeight, parent.height * 9 / 16) : column.implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * shown + dragOffset : 0

    onOpened: dragOffset = 0
    onClosed: dragOffset = 0

    enter: Transition {
        NumberAnimation {
            property: "shown"
            from: 0
            to: 1
            duration: 250
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "shown"
            to: 0
            duration: 200
            easing.type: Easing.InCubic
        }
    }

    Overlay.modal: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.scrim, 0.32 * sheet.shown)
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -radius
            radius: 28
            color: ThemeKorvel.colors.surfaceContainerLow
        }
        DragHandler {
            target: null
            xAxis.enabled: false
            onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active)
                    return;
                if (sheet.dragOffset > sheet.height / 3)
                    sheet.close();
                else
                    sheet.dragOffset = 0;
            }
        }
    }

    // The content is made with the sheet: its ids are read by the sheet's own bindings.
    // In a window too short for the whole content, the content scrolls.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        // qmllint enable deferred-property-id
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        // Only a sheet that does not fit takes drags: otherwise a drag anywhere on it
        // still reaches the handler that closes it.
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {
        }
        Column {
            id: column
            width: scroller.width
        }
    }
    Binding {
        target: scroller.parent ? scroller.parent.Accessible : null
        property: "name"
        value: sheet.accessibleName
    }
}
