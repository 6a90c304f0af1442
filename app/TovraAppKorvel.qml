import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovra

// The application's root view: the Material look in the current theme, and the
// navigator whose start page is the home screen.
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
        initialItem: HomeScreenKorvel {}
    }
}
