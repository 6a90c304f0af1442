pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tovra

// A modal dialog in the middle of the window: a title, a message and the action buttons
// (the children) at its end. Escape or a tap outside closes it, as "Cancel" does.
Popup {
    id: dialog
    property string title
    property string message
    default property alias actions: actionRow.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width - 48, 400) : 400
    padding: 24

    Overlay.modal: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.scrim, 0.32)
    }
    background: Rectangle {
        radius: 28
        color: ThemeKorvel.colors.surfaceContainerHigh
    }
    // Made with the dialog: the action row's id backs the dialog's own alias.
    // qmllint disable deferred-property-id
    contentItem: Column {
        // qmllint enable deferred-property-id
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        TextKorvel {
            width: parent.width
            text: dialog.title
            textStyle: ThemeKorvel.text.headlineSmall
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        TextKorvel {
            width: parent.width
            text: dialog.message
            textStyle: ThemeKorvel.text.bodyMedium
            color: ThemeKorvel.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: actionRow.height + 8
            Row {
                id: actionRow
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 8
            }
        }
    }
}
