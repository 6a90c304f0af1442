pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra

// A question in a dialog: a title, a message and the action buttons (the children) at
// its end. Escape or a tap outside closes it, as "Cancel" does.
DialogKorvel {
    id: dialog
    property string message
    default property alias actions: actionRow.buttons

    content: [
        DialogTextKorvel {
            Layout.fillWidth: true
            text: dialog.message
            color: ThemeKorvel.colors.onSurfaceVariant
        }
    ]
    // Made with the dialog: the action row's id backs the dialog's own alias.
    // qmllint disable deferred-property-id
    footer: DialogActionsKorvel {
        // qmllint enable deferred-property-id
        id: actionRow
    }
}
