import QtQuick
import Tovra

// A Material icon by its ligature name ("settings", "mail", ...).
Text {
    property string name
    property real size: 24

    text: name
    textFormat: Text.PlainText
    font.family: ThemeKorvel.iconFontFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: ThemeKorvel.colors.onSurfaceVariant
    Accessible.ignored: true
}
