import QtQuick
import QtQuick.Controls
import Tovra

// A stand-in page for a screen that is not built yet: its app bar with the title and
// a back button, and an empty body.
Page {
    id: page
    property alias screenKey: info.screenKey

    ScaffoldScreenKorvel { id: info }
    NavigatorKorvel {
        id: nav
        page: page
    }

    background: Rectangle { color: ThemeKorvel.colors.surface }
    header: AppBarKorvel {
        title: info.title
        showBack: true
        onBackClicked: nav.close()
    }
}
