import QtQuick
import QtQuick.Controls
import Tovra

// Scaffold: stands in for the transcript detail screen until that screen is in the
// module. It shows the title and the text it was opened with.
Page {
    id: page
    objectName: "transcriptDetailScaffold"
    property string transcriptTextKorvel
    property string titleKorvel

    NavigatorKorvel {
        id: nav
        page: page
    }

    background: Rectangle { color: ThemeKorvel.colors.surface }
    header: AppBarKorvel {
        title: page.titleKorvel
        showBack: true
        onBackClicked: nav.close()
    }

    TextKorvel {
        objectName: "transcriptDetailScaffoldText"
        anchors.fill: parent
        anchors.margins: 16
        text: page.transcriptTextKorvel
        textStyle: ThemeKorvel.text.bodyLarge
        wrapMode: Text.Wrap
    }
}
