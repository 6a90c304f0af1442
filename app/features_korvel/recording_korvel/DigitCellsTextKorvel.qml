pragma ComponentBehavior: Bound
import QtQuick
import Tovra

// A line of text whose digits each take a cell of digitWidth, so that a running clock
// does not shift sideways as its digits change.
Row {
    id: line
    property DigitCellsModelKorvel cells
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

    Repeater {
        model: line.cells
        TextKorvel {
            required property string character
            required property bool digit
            width: digit ? line.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character
            textStyle: line.textStyle
            color: line.color
            Accessible.ignored: true
        }
    }
}
