pragma ComponentBehavior: Bound
import QtQuick
import Tovra

// A Material chip: an outlined action chip with an optional icon, or, with checkable
// set, a choice chip that fills and shows a check mark while checked.
ButtonBaseKorvel {
    id: chip
    focusRingRadius: 8
    property string iconName
    property real iconSize: 18
    readonly property bool filled: checkable && checked
    readonly property color contentColor: filled ? ThemeKorvel.colors.onSecondaryContainer : ThemeKorvel.colors.onSurfaceVariant

    implicitHeight: 32
    implicitWidth: row.implicitWidth + (leading.visible ? 8 : 16) + 16
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: checkable ? Accessible.RadioButton : Accessible.Button
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked

    background: Rectangle {
        radius: 8
        color: chip.filled ? ThemeKorvel.colors.secondaryContainer : "transparent"
        border.width: chip.filled ? 0 : 1
        border.color: ThemeKorvel.colors.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: ThemeKorvel.withAlpha(chip.contentColor, chip.pressed ? 0.10 : (chip.hoverShown || chip.visualFocus) ? 0.08 : 0)
        }
    }
    // Made with the chip: the ids inside size the chip itself.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        Row {
            id: row
            x: leading.visible ? 8 : 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            IconKorvel {
                id: leading
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.filled || chip.iconName !== ""
                name: chip.filled ? "check" : chip.iconName
                size: chip.iconSize
                color: chip.filled ? chip.contentColor : ThemeKorvel.colors.primary
            }
            TextKorvel {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textStyle: ThemeKorvel.text.labelLarge
                color: chip.contentColor
                Accessible.ignored: true
            }
        }
    }
}
