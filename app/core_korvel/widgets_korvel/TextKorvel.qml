import QtQuick
import Tovra

// Text as every view shows it: always plain, so that names, e-mails, transcripts and
// service messages are never read as markup; in one of the theme's text styles.
Text {
    property string textStyle: "bodyMedium"
    readonly property var styleData: ThemeKorvel.text[textStyle]

    textFormat: Text.PlainText
    color: ThemeKorvel.colors.onSurface
    font.family: styleData.family
    font.pixelSize: styleData.size
    font.weight: styleData.weight
    font.letterSpacing: styleData.letterSpacing
    lineHeightMode: Text.FixedHeight
    lineHeight: styleData.lineHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
