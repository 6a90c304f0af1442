import QtQuick
import Tovra

// A field for a secret (a password, an API key): its text is hidden until the eye
// button at its end shows it. The eye shows the current state (struck through while
// hidden); the button's tooltip and name say what a press does. The owner keeps the
// state: `hidden` shows it, toggleRequested() asks for the other one. The input method
// learns, predicts and keeps nothing.
TextFieldKorvel {
    id: field
    property bool hidden: true
    property string showTooltip
    property string hideTooltip

    signal toggleRequested

    obscured: hidden
    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | (hidden ? Qt.ImhHiddenText : Qt.ImhNone)
    trailingIcon: hidden ? "visibility_off" : "visibility"
    trailingTooltip: hidden ? showTooltip : hideTooltip
    onTrailingClicked: toggleRequested()
}
