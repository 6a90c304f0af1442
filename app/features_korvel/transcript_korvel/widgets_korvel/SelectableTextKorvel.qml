pragma ComponentBehavior: Bound
import QtQuick
import Tovra

// Text the user can select and copy, always plain (service texts are never read as
// markup or links), in one of the theme's text styles, its lines as far apart as the
// style's plain texts. lineHeightFactor spaces them instead as a factor of the font's
// pixel size.
TextEdit {
    id: edit
    property textStyleKorvel textStyle: ThemeKorvel.text.bodyLarge
    property real lineHeightFactor: 0

    textFormat: TextEdit.PlainText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font.family: textStyle.family
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    font.letterSpacing: textStyle.letterSpacing
    color: ThemeKorvel.colors.onSurface
    selectionColor: ThemeKorvel.withAlpha(ThemeKorvel.colors.primary, 0.4)
    selectedTextColor: ThemeKorvel.colors.onSurface
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    LineSpacingKorvel {
        document: edit.textDocument
        factor: edit.lineHeightFactor
        pixelSize: edit.font.pixelSize
        styleLineHeight: edit.textStyle.lineHeight
    }
}
