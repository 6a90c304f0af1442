import QtQuick
import Tovra

// The Material 3 buttons in the look their variant names (a ButtonVariantKorvel), with
// an optional leading icon. While busy the button is disabled and shows a progress ring
// of busySize and busyStroke in place of its label.
ButtonBaseKorvel {
    id: control
    focusRingRadius: radius
    property int variant: ButtonVariantKorvel.Filled
    property string iconName
    property bool busy: false
    property real busySize: 20
    property real busyStroke: 2
    property real radius: variant === ButtonVariantKorvel.Elevated ? ThemeKorvel.measures.elevatedButtonRadius : height / 2
    // The label's colour while enabled; callers on coloured backgrounds change it.
    property color contentColor: {
        switch (variant) {
        case ButtonVariantKorvel.Filled:
            return ThemeKorvel.colors.onPrimary;
        case ButtonVariantKorvel.Tonal:
            return ThemeKorvel.colors.onSecondaryContainer;
        default:
            return ThemeKorvel.colors.primary;
        }
    }
    readonly property color containerColor: {
        switch (variant) {
        case ButtonVariantKorvel.Filled:
            return ThemeKorvel.colors.primary;
        case ButtonVariantKorvel.Tonal:
            return ThemeKorvel.colors.secondaryContainer;
        case ButtonVariantKorvel.Elevated:
            return ThemeKorvel.colors.surfaceContainerLow;
        default:
            return "transparent";
        }
    }
    readonly property bool hasContainer: variant !== ButtonVariantKorvel.Outlined && variant !== ButtonVariantKorvel.Text
    readonly property color shownContentColor: enabled ? contentColor : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)

    enabled: !busy
    hoverEnabled: true
    horizontalPadding: variant === ButtonVariantKorvel.Text ? 12 : variant === ButtonVariantKorvel.Elevated ? ThemeKorvel.measures.elevatedButtonPaddingHorizontal : 24
    verticalPadding: variant === ButtonVariantKorvel.Elevated ? ThemeKorvel.measures.elevatedButtonPaddingVertical : 10
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.Button
    Accessible.name: text

    // The content is made with the button: the label's id is read by its own sizes.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        implicitWidth: control.busy ? Math.max(control.busySize, label.implicitWidth) : label.implicitWidth
        implicitHeight: Math.max(control.busySize, label.implicitHeight)

        Row {
            id: label
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            IconKorvel {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== ""
                name: control.iconName
                size: 18
                color: control.shownContentColor
            }
            TextKorvel {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textStyle: ThemeKorvel.text.labelLarge
                color: control.shownContentColor
                elide: Text.ElideRight
            }
        }
        ProgressRingKorvel {
            objectName: "buttonBusyRing"
            anchors.centerIn: parent
            visible: control.busy
            width: control.busySize
            height: control.busySize
            strokeWidth: control.busyStroke
            color: ThemeKorvel.colors.primary
        }
    }

    background: Item {
        implicitWidth: 64
        implicitHeight: 40
        BoxShadowKorvel {
            visible: control.variant === ButtonVariantKorvel.Elevated && control.enabled
            x: -extent
            y: -extent
            width: parent.width + 2 * extent
            height: parent.height + 2 * extent
            radius: control.radius
            blurRadius: 2
            offsetY: 1
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.shadow, 0.3)
        }
        Rectangle {
            anchors.fill: parent
            radius: control.radius
            color: !control.hasContainer ? "transparent" : control.enabled ? control.containerColor : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12)
            border.width: control.variant === ButtonVariantKorvel.Outlined ? 1 : 0
            border.color: control.enabled ? ThemeKorvel.colors.outline : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12)
        }
        Rectangle {
            anchors.fill: parent
            radius: control.radius
            color: ThemeKorvel.withAlpha(control.contentColor, !control.enabled ? 0 : control.pressed ? 0.10 : (control.hoverShown || control.visualFocus) ? 0.08 : 0)
        }
    }
}
