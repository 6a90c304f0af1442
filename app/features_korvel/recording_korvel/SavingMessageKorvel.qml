import QtQuick
import QtQuick.Layouts
import Tovra

// The look of the save's progress message: a small progress ring before its text.
RowLayout {
    objectName: "savingMessage"
    spacing: 12
    ProgressRingKorvel {
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        strokeWidth: 2
        color: ThemeKorvel.colors.inversePrimary
    }
    TextKorvel {
        Layout.fillWidth: true
        text: MessengerKorvel.text
        color: ThemeKorvel.colors.inverseOnSurface
        wrapMode: Text.Wrap
    }
}
