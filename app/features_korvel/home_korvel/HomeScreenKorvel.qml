import QtQuick
import QtQuick.Controls
import Tovra

// Scaffold home page: the app bar and an empty body, until the home screen is built.
Page {
    objectName: "homeScreen"
    background: Rectangle { color: ThemeKorvel.colors.surface }
    header: AppBarKorvel { title: "Tovra" }
}
