import QtQuick
import QtQuick.Controls
import Tovra

// Scaffold: stands in for the transcription-settings screen until that screen is in
// the module.
Page {
    id: page
    objectName: "transcriptionSettingsScaffold"

    // Only for its texts.
    RecordingScreenControllerKorvel {
        id: words
    }
    NavigatorKorvel {
        id: nav
        page: page
    }

    background: Rectangle { color: ThemeKorvel.colors.surface }
    header: AppBarKorvel {
        title: words.texts.transcriptionSettings
        showBack: true
        onBackClicked: nav.close()
    }
}
