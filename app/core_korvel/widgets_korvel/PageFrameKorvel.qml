import QtQuick
import QtQuick.Controls
import Tovra

// What every page of the navigator stands in: the surface behind it, the app bar with
// its title, the back button that closes the page and the page's actions, and the
// navigator helper the page opens and closes pages with. The page's own children fill
// the space below the bar; a page that scrolls as one puts a ScrollPageKorvel there.
Page {
    id: frame
    property alias barTitle: bar.title
    property alias showBack: bar.showBack
    // The buttons at the end of the app bar.
    property alias barActions: bar.actions
    readonly property NavigatorKorvel nav: navigator

    NavigatorKorvel {
        id: navigator
        page: frame
    }

    background: Rectangle {
        color: ThemeKorvel.colors.surface
    }
    header: AppBarKorvel {
        id: bar
        showBack: true
        onBackClicked: frame.nav.close()
    }
}
