import QtQuick
import Tovra

// Text as every view shows it: always plain, so that names, e-mails, transcripts and
// service messages are never read as markup; in one of the theme's text styles.
Text {
    property textStyleKorvel textStyle: ThemeKorvel.text.bodyMedium

    textFormat: Text.PlainText
    color: ThemeKorvel.colors.onSurface
    font.family: textStyle.family
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
