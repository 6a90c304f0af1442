import QtQuick
import Tovra

// A dialog's message: as wide as its longest line, so that the dialog hugs it, and
// wrapped once that is more than the widest dialog leaves it.
Item {
    id: box
    property string text
    property color color: ThemeKorvel.colors.onSurface
    property real maximumWidth: 512

    implicitWidth: Math.min(Math.ceil(measure.contentWidth), maximumWidth)
    implicitHeight: message.implicitHeight

    // Measures the lines unwrapped: a text's own implicit width is not its longest line
    // once it holds line breaks.
    TextKorvel {
        id: measure
        visible: false
        text: box.text
        textStyle: message.textStyle
    }
    TextKorvel {
        id: message
        width: box.width
        text: box.text
        textStyle: ThemeKorvel.text.bodyMedium
        color: box.color
        wrapMode: Text.Wrap
    }
}
