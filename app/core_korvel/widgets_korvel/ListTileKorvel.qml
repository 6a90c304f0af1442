import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra

// One entry of a list: a leading icon, the title (the button's text) and an optional
// subtitle. A tile that is not interactive shows no press feedback and is read as a
// list item rather than a button.
T.AbstractButton {
    id: tile
    property string leadingIcon
    property string subtitle
    property bool interactive: true
    property color titleColor: ThemeKorvel.colors.onSurface
    property color iconColor: ThemeKorvel.colors.onSurfaceVariant

    implicitWidth: 320
    implicitHeight: subtitle !== "" ? 72 : 56
    leftPadding: 16
    rightPadding: 24
    hoverEnabled: interactive
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: interactive ? Accessible.Button : Accessible.ListItem
    Accessible.name: text
    Accessible.description: subtitle

    contentItem: RowLayout {
        spacing: 16
        IconKorvel {
            visible: tile.leadingIcon !== ""
            name: tile.leadingIcon
            color: tile.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TextKorvel {
                Layout.fillWidth: true
                text: tile.text
                textStyle: ThemeKorvel.text.bodyLarge
                color: tile.titleColor
                elide: Text.ElideRight
            }
            TextKorvel {
                Layout.fillWidth: true
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textStyle: ThemeKorvel.text.bodyMedium
                color: ThemeKorvel.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
    }
    background: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface,
                                     !tile.interactive ? 0 : tile.pressed ? 0.10
                                     : (tile.hovered || tile.visualFocus) ? 0.08 : 0)
    }
}
