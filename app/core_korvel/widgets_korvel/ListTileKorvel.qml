import QtQuick
import QtQuick.Layouts
import Tovra

// One entry of a list: a leading icon, the title (the button's text) and an optional
// subtitle, and at the end an optional trailing icon (a forward indicator) or trailing
// items (a switch). A tile that is not interactive shows no press feedback and is read
// as a list item rather than a button; a disabled tile is drawn faded.
ButtonBaseKorvel {
    id: tile
    // Tiles reach the list's edges: the ring stays inside the tile.
    focusRingOffset: -4
    property string leadingIcon
    property string subtitle
    property string trailingIcon
    property alias trailing: trailingSlot.data
    property bool interactive: true
    // A subtitle that does not fit wraps (the tile grows) instead of being cut short.
    property bool wrapSubtitle: false
    property color titleColor: ThemeKorvel.colors.onSurface
    property color iconColor: ThemeKorvel.colors.onSurfaceVariant

    readonly property color disabledColor: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)

    implicitWidth: 320
    implicitHeight: Math.max(subtitle !== "" ? 72 : 56, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 24
    hoverEnabled: interactive
    focusPolicy: interactive ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: interactive ? Accessible.Button : Accessible.ListItem
    Accessible.name: text
    Accessible.description: subtitle

    // Made with the tile: the trailing slot's id backs the tile's own alias.
    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        // qmllint enable deferred-property-id
        spacing: 16
        IconKorvel {
            visible: tile.leadingIcon !== ""
            name: tile.leadingIcon
            color: tile.enabled ? tile.iconColor : tile.disabledColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TextKorvel {
                Layout.fillWidth: true
                text: tile.text
                textStyle: ThemeKorvel.text.bodyLarge
                color: tile.enabled ? tile.titleColor : tile.disabledColor
                elide: Text.ElideRight
            }
            TextKorvel {
                Layout.fillWidth: true
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textStyle: ThemeKorvel.text.bodyMedium
                color: tile.enabled ? ThemeKorvel.colors.onSurfaceVariant : tile.disabledColor
                wrapMode: tile.wrapSubtitle ? Text.Wrap : Text.NoWrap
                elide: tile.wrapSubtitle ? Text.ElideNone : Text.ElideRight
            }
        }
        // The indicator and the trailing items share one end, so that a hidden trailing
        // item takes no room and every indicator lines up at the tile's edge.
        RowLayout {
            visible: tile.trailingIcon !== "" || trailingSlot.children.length > 0
            spacing: 0
            IconKorvel {
                visible: tile.trailingIcon !== ""
                name: tile.trailingIcon
                color: tile.enabled ? ThemeKorvel.colors.onSurfaceVariant : tile.disabledColor
            }
            Item {
                id: trailingSlot
                // Only what is shown counts: the bounds of all children would keep the
                // room of a hidden one.
                implicitWidth: {
                    let extent = 0;
                    for (let i = 0; i < children.length; ++i) {
                        if (children[i].visible)
                            extent = Math.max(extent, children[i].x + children[i].width);
                    }
                    return extent;
                }
                implicitHeight: {
                    let extent = 0;
                    for (let i = 0; i < children.length; ++i) {
                        if (children[i].visible)
                            extent = Math.max(extent, children[i].y + children[i].height);
                    }
                    return extent;
                }
            }
        }
    }
    background: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, !tile.interactive ? 0 : tile.pressed ? 0.10 : (tile.hoverShown || tile.visualFocus) ? 0.08 : 0)
    }
}
