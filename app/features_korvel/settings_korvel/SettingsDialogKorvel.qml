pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovra

// A modal dialog of the settings screens, centred in the window; Escape or a tap
// outside closes it without a change. Popups live in the window's overlay, outside the
// application view, so the dialog takes the theme's look itself.
Dialog {
    id: dialog
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // What a screen reader calls the dialog: its title, else a name given for it.
    property string spokenName: title
    Material.theme: ThemeKorvel.dark ? Material.Dark : Material.Light
    Material.accent: ThemeKorvel.colors.primary
    Material.foreground: ThemeKorvel.colors.onSurface
    Material.background: ThemeKorvel.colors.surfaceContainerHigh
    Overlay.modal: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.scrim, 0.32)
    }
    background: Rectangle {
        radius: 28
        color: ThemeKorvel.colors.surfaceContainerHigh
    }
    // A screen reader names the dialog by its title (the popup's item is its content's parent).
    Binding {
        target: dialog.contentItem && dialog.contentItem.parent ? dialog.contentItem.parent.Accessible : null
        property: "name"
        value: dialog.spokenName
    }
}
