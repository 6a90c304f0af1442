pragma ComponentBehavior: Bound
import QtQuick
import Tovra

// The title of one section of the settings lists (the settings and the transcription
// settings screens): bold title-small text in the primary colour.
Item {
    id: header
    property string title

    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 24
    Accessible.role: Accessible.Heading
    Accessible.name: title

    TextKorvel {
        id: label
        x: 16
        y: 16
        width: header.width - 32
        text: header.title
        textStyle: ThemeKorvel.text.titleSmall
        font.weight: Font.Bold
        color: ThemeKorvel.colors.primary
        elide: Text.ElideRight
        Accessible.ignored: true
    }
}
