import QtQuick
import QtQuick.Controls
import Tovra

// A standard icon button: a 48 px target with a 40 px round state layer. Its accessible
// name is the tooltip, or accessibleName where the button shows no tooltip.
ButtonBaseKorvel {
    id: control
    // The ring circles the state layer inside the button's target.
    focusRingOffset: -focusRingWidth
    focusRingRadius: width / 2
    property string iconName
    property string tooltip
    property string accessibleName: tooltip
    property real iconSize: 24
    property color iconColor: ThemeKorvel.colors.onSurfaceVariant

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    // A tooltip of its own, bound to the text: the shared attached tooltip takes a new
    // text only while it is on screen, so a text that changes with a press (between a
    // button's press and its tooltip's delay) would show the text from before it.
    ToolTip {
        parent: control
        visible: control.tooltip !== "" && control.hovered
        text: control.tooltip
        delay: 500
        // Shown and hidden by the hover alone, so that the binding above always holds.
        closePolicy: Popup.NoAutoClose
    }

    background: Rectangle {
        x: (control.width - width) / 2
        y: (control.height - height) / 2
        width: 40
        height: 40
        radius: 20
        color: ThemeKorvel.withAlpha(control.iconColor, !control.enabled ? 0 : control.pressed ? 0.10 : (control.hoverShown || control.visualFocus) ? 0.08 : 0)
    }
    contentItem: Item {
        IconKorvel {
            anchors.centerIn: parent
            name: control.iconName
            size: control.iconSize
            color: control.enabled ? control.iconColor : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
        }
    }
}
