import QtQuick
import QtQuick.Templates as T
import Tovra

// What every button of the application shares, whatever it looks like: it is reached
// with Tab and shows a focus ring while the keyboard holds it, Return, Enter and space
// press it, and a screen reader's press (or toggle) does what a click does. The ring
// stands focusRingOffset outside the button's edge (inside it when negative), following
// its corners of focusRingRadius.
T.AbstractButton {
    id: control
    property real focusRingRadius: 0
    property real focusRingOffset: 2
    readonly property real focusRingWidth: 2
    // The hover the button shows (its hover layer, its tooltip): a press ends it until the
    // pointer leaves the button or moves over it again. Qt keeps a button hovered while a popup its
    // press opened covers it, and after that popup closes, until the pointer next moves,
    // wherever the pointer then is.
    readonly property bool hoverShown: hovered && !hoverEndedByPress
    property bool hoverEndedByPress: false

    // A press from the keyboard or a screen reader: a click without a pointer.
    function activate() {
        if (!control.enabled)
            return;
        if (control.checkable)
            control.toggle();
        control.clicked();
    }

    // Qt 6.4's buttons answer the screen reader's press with success and do nothing. Its
    // accessible item calls these when a screen reader asks for the action of that name,
    // and offers each action once: "Press" for a button, "Toggle" (and "Press") for a
    // check box or radio button. Handlers of the Accessible signals would offer their
    // actions a second time, and on every button.
    function accessiblePressAction() {
        control.activate();
    }
    function accessibleToggleAction() {
        control.activate();
    }

    focusPolicy: Qt.StrongFocus
    // Buttons of Qt 6.4 take only space from the keyboard.
    Keys.onReturnPressed: event => {
        if (!event.isAutoRepeat)
            control.activate();
    }
    Keys.onEnterPressed: event => {
        if (!event.isAutoRepeat)
            control.activate();
    }
    onPressedChanged: {
        if (control.pressed)
            control.hoverEndedByPress = true;
    }
    onHoveredChanged: {
        if (!control.hovered)
            control.hoverEndedByPress = false;
    }
    // Hover events still come while a popup covers the button, at the place of the press:
    // only a pointer that moved away from there brings the hover back.
    HoverHandler {
        id: hoverAfterPress
        enabled: control.hoverEnabled && control.hoverEndedByPress
        onPointChanged: {
            const moved = Math.abs(hoverAfterPress.point.position.x - control.pressX) + Math.abs(hoverAfterPress.point.position.y - control.pressY);
            if (!control.pressed && moved > 4)
                control.hoverEndedByPress = false;
        }
    }

    Rectangle {
        objectName: "focusRing"
        readonly property real outset: control.focusRingOffset + control.focusRingWidth
        visible: control.visualFocus
        x: -outset
        y: -outset
        z: 100
        width: control.width + 2 * outset
        height: control.height + 2 * outset
        radius: Math.max(0, control.focusRingRadius + outset)
        color: "transparent"
        border.width: control.focusRingWidth
        border.color: ThemeKorvel.colors.onSurface
        Accessible.ignored: true
    }
}
