import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovra

// The application's root view: the Material look in the current theme, the navigator
// whose start page is the home screen, the host of the transient messages, and what
// keeps the keyboard's place in sight.
Item {
    id: app
    objectName: "tovraApp"
    property string title: "Tovra"
    property alias navigator: navigator

    Material.theme: ThemeKorvel.dark ? Material.Dark : Material.Light
    Material.primary: ThemeKorvel.colors.primary
    Material.accent: ThemeKorvel.colors.primary
    Material.background: ThemeKorvel.colors.surface
    Material.foreground: ThemeKorvel.colors.onSurface

    Rectangle {
        anchors.fill: parent
        color: ThemeKorvel.colors.surface
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        initialItem: HomeScreenKorvel {
        }
    }

    // The keyboard's control always in sight, and the page keys, on every page, sheet
    // and dialog of the window.
    KeyboardScrollKorvel {
    }

    // Transient messages, above every page so that they outlive the page that sent them.
    MessageHostKorvel {
        anchors.fill: parent
    }
}
