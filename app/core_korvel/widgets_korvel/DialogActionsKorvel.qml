import QtQuick

// A dialog's row of actions (its buttons, the children), at the dialog's end and inset
// as its content is.
Item {
    id: actions
    default property alias buttons: row.data
    // The dialog's inset, and the gap between two buttons.
    readonly property real inset: 24
    readonly property real gap: 8
    // The room beneath the buttons, to the dialog's edge (less in a short window).
    property real bottomGap: inset

    implicitWidth: row.implicitWidth + 2 * actions.inset
    implicitHeight: row.implicitHeight + actions.bottomGap

    Row {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: actions.inset
        anchors.top: parent.top
        spacing: actions.gap
    }
}
