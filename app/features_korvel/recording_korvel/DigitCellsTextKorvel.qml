import QtQuick
import Tovra

// A line of text whose digits each take a cell of digitWidth, so that a running clock
// does not shift sideways as its digits change. cells: [{text, digit}].
Row {
    id: line
    property var cells: []
    property real digitWidth: 0
    property textStyleKorvel textStyle: ThemeKorvel.text.bodyMedium
    property color color: ThemeKorvel.colors.onSurface
    property string accessibleName
    readonly property font font: probe.font

    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName

    TextKorvel {
        id: probe
        visible: false
        textStyle: line.textStyle
    }

    // Qt 6.4's qmllint does not see the document's ids inside a delegate, though QML
    // resolves them there; the lines that reach the row say so.
    Repeater {
        model: line.cells
        TextKorvel {
            required property var modelData
            width: modelData.digit ? line.digitWidth : implicitWidth // qmllint disable unqualified
            horizontalAlignment: Text.AlignHCenter
            text: modelData.text
            textStyle: line.textStyle // qmllint disable unqualified
            color: line.color // qmllint disable unqualified
            Accessible.ignored: true
        }
    }
}
