import QtQuick
import QtQuick.Templates as T
import Tovra

// The Material 3 switch: a 52 by 32 track with the thumb inside it, small and in the
// outline colour while off, large and on the primary track while on, and the faded
// looks of both states while disabled.
T.Switch {
    id: control
    readonly property real trackWidth: 52
    readonly property real trackHeight: 32
    readonly property real outlineWidth: 2
    readonly property real stateLayerSize: 40
    // The thumb's diameter: it grows while pressed, as a finger on it would feel.
    readonly property real thumbSize: pressed ? 28 : checked ? 24 : 16
    readonly property bool active: pressed || hovered || visualFocus

    readonly property color trackColor: {
        if (!enabled)
            return checked ? ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12) : ThemeKorvel.withAlpha(ThemeKorvel.colors.surfaceContainerHighest, 0.12);
        return checked ? ThemeKorvel.colors.primary : ThemeKorvel.colors.surfaceContainerHighest;
    }
    readonly property color trackOutlineColor: {
        if (checked)
            return "transparent";
        return enabled ? ThemeKorvel.colors.outline : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12);
    }
    readonly property color thumbColor: {
        if (!enabled)
            return checked ? ThemeKorvel.colors.surface : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38);
        if (checked)
            return active ? ThemeKorvel.colors.primaryContainer : ThemeKorvel.colors.onPrimary;
        return active ? ThemeKorvel.colors.onSurfaceVariant : ThemeKorvel.colors.outline;
    }

    hoverEnabled: true
    padding: 4
    implicitWidth: trackWidth + leftPadding + rightPadding
    implicitHeight: Math.max(48, trackHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.CheckBox
    Accessible.checked: checked

    // Made with the switch: the thumb's id places the halo around it.
    // qmllint disable deferred-property-id
    indicator: Item {
        // qmllint enable deferred-property-id
        objectName: control.objectName + "Track"
        x: control.leftPadding
        y: (control.height - height) / 2
        width: control.trackWidth
        height: control.trackHeight

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.trackColor
            border.width: control.checked ? 0 : control.outlineWidth
            border.color: control.trackOutlineColor
        }
        // Hover, focus and press show as a halo around the thumb.
        Rectangle {
            x: thumb.x + (thumb.width - width) / 2
            y: (parent.height - height) / 2
            width: control.stateLayerSize
            height: control.stateLayerSize
            radius: width / 2
            visible: control.enabled && control.active
            color: ThemeKorvel.withAlpha(control.checked ? ThemeKorvel.colors.primary : ThemeKorvel.colors.onSurface, control.pressed ? 0.10 : control.visualFocus ? 0.10 : 0.08)
        }
        Rectangle {
            id: thumb
            objectName: control.objectName + "Thumb"
            // The thumb's centre sits half a track height from the end it rests at.
            property real centreX: control.trackHeight / 2 + control.visualPosition * (control.trackWidth - control.trackHeight)
            x: centreX - width / 2
            y: (parent.height - height) / 2
            width: control.thumbSize
            height: control.thumbSize
            radius: width / 2
            color: control.thumbColor
            Behavior on centreX  {
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.OutCubic
                }
            }
            Behavior on width  {
                NumberAnimation {
                    duration: 100
                }
            }
            Behavior on height  {
                NumberAnimation {
                    duration: 100
                }
            }
        }
    }
    contentItem: Item {
    }
}
