import QtQuick
import QtQuick.Controls
import Tovra

// A modal dialog of the settings screens, centred in the window; Escape or a tap
// outside closes it without a change.
Dialog {
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
}
