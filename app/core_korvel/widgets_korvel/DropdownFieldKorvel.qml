import QtQuick
import QtQuick.Controls
import Tovra

// An outlined dropdown field, drawn as the outlined text fields are: its label rests
// inside the field while nothing is chosen and floats onto the outline once something is
// chosen or the field holds the focus; the chosen entry's text, and an arrow at the end.
// A screen reader hears the label as the field's name.
ComboBox {
    id: control
    property string label
    readonly property bool floated: activeFocus || popup.visible || currentIndex >= 0

    implicitHeight: 48
    // The outline fills the field, as a text field's does (the style's own box stands
    // inset for its shadow).
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    leftPadding: ThemeKorvel.measures.inputPaddingHorizontal
    rightPadding: 12 + 24 + 8
    topPadding: ThemeKorvel.measures.inputPaddingVertical
    bottomPadding: ThemeKorvel.measures.inputPaddingVertical
    displayText: currentIndex >= 0 ? currentText : ""
    hoverEnabled: true
    Accessible.name: label

    contentItem: TextKorvel {
        text: control.displayText
        textStyle: ThemeKorvel.text.bodyLarge
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        color: control.enabled ? ThemeKorvel.colors.onSurface : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
        Accessible.ignored: true
    }
    indicator: IconKorvel {
        x: control.width - width - 12
        y: (control.height - height) / 2
        name: "arrow_drop_down"
        color: control.enabled ? ThemeKorvel.colors.onSurfaceVariant : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
    }
    background: OutlineKorvel {
        implicitWidth: 280
        radius: ThemeKorvel.measures.inputRadius
        borderWidth: control.activeFocus ? 2 : 1
        color: !control.enabled ? ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12) : control.activeFocus ? ThemeKorvel.colors.primary : control.hovered ? ThemeKorvel.colors.onSurface : ThemeKorvel.colors.outline
        gapStart: labelText.x - 4
        gapWidth: control.floated && control.label !== "" ? labelText.width + 8 : 0
    }
    // The open list in the theme's colours.
    popup.background: Rectangle {
        radius: 4
        color: ThemeKorvel.colors.surfaceContainer
    }

    FieldLabelKorvel {
        id: labelText
        text: control.label
        floated: control.floated
        restX: control.leftPadding
        fieldHeight: control.height
        color: control.activeFocus ? ThemeKorvel.colors.primary : ThemeKorvel.colors.onSurfaceVariant
    }
}
