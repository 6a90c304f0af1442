import QtQuick
import Tovra

// The label of an outlined field: it rests inside the field, at restX and centred on a
// field fieldHeight tall, and floats onto the outline's top edge, smaller, once floated.
// The field leaves a gap in its outline where the floated label sits.
TextKorvel {
    id: label
    property bool floated
    property real restX: ThemeKorvel.measures.inputPaddingHorizontal
    property real fieldHeight: 48

    textStyle: floated ? ThemeKorvel.text.bodySmall : ThemeKorvel.text.bodyLarge
    lineHeightMode: Text.ProportionalHeight
    lineHeight: 1
    x: floated ? 12 : restX
    y: floated ? -height / 2 : (fieldHeight - height) / 2
    Accessible.ignored: true
    Behavior on y  {
        NumberAnimation {
            duration: 150
            easing.type: Easing.OutCubic
        }
    }
    Behavior on x  {
        NumberAnimation {
            duration: 150
            easing.type: Easing.OutCubic
        }
    }
}
