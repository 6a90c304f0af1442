import QtQuick
import QtQuick.Templates as T
import Tovra

// An outlined text field: a label that rests inside the field and floats onto the
// outline once the field has focus or text, a hint shown while it is focused and
// empty, an optional leading icon, an optional trailing icon button (for example to
// show or hide a password) and an error message under the field.
FocusScope {
    id: root
    property string label
    property string hint
    property string leadingIcon
    property string trailingIcon
    property string trailingTooltip
    property string errorText
    property bool obscured: false
    property alias text: input.text
    property alias input: input
    property alias inputMethodHints: input.inputMethodHints
    readonly property bool hasError: errorText !== ""
    readonly property bool floated: input.activeFocus || input.text.length > 0

    signal accepted
    signal trailingClicked

    implicitWidth: 280
    implicitHeight: input.height + (hasError ? errorLabel.implicitHeight + 4 : 0)
    activeFocusOnTab: false

    T.TextField {
        id: input
        focus: true
        objectName: root.objectName !== "" ? root.objectName + "Input" : ""
        width: root.width
        height: 48
        leftPadding: root.leadingIcon !== "" ? 48 : ThemeKorvel.measures.inputPaddingHorizontal
        rightPadding: root.trailingIcon !== "" ? 48 : ThemeKorvel.measures.inputPaddingHorizontal
        topPadding: ThemeKorvel.measures.inputPaddingVertical
        bottomPadding: ThemeKorvel.measures.inputPaddingVertical
        verticalAlignment: TextInput.AlignVCenter
        font.family: ThemeKorvel.text.bodyLarge.family
        font.pixelSize: ThemeKorvel.text.bodyLarge.size
        color: ThemeKorvel.colors.onSurface
        selectionColor: ThemeKorvel.withAlpha(ThemeKorvel.colors.primary, 0.4)
        selectedTextColor: ThemeKorvel.colors.onSurface
        echoMode: root.obscured ? TextInput.Password : TextInput.Normal
        selectByMouse: true
        hoverEnabled: true
        activeFocusOnTab: true
        Accessible.name: root.label
        Accessible.description: root.errorText
        // Qt 6.4 gives no name to a node marked as a password edit, and marks a hidden
        // text so whenever a screen reader listens. The field still says that it hides
        // its text (Qt reports that from the echo mode), and keeps its name.
        Accessible.onPasswordEditChanged: Accessible.passwordEdit = false
        onAccepted: root.accepted()

        background: OutlineKorvel {
            radius: ThemeKorvel.measures.inputRadius
            borderWidth: input.activeFocus ? 2 : 1
            color: root.hasError ? ThemeKorvel.colors.error : input.activeFocus ? ThemeKorvel.colors.primary : input.hovered ? ThemeKorvel.colors.onSurface : ThemeKorvel.colors.outline
            gapStart: labelText.x - 4
            gapWidth: root.floated && root.label !== "" ? labelText.width + 8 : 0
        }
    }

    IconKorvel {
        x: 12
        y: (input.height - height) / 2
        visible: root.leadingIcon !== ""
        name: root.leadingIcon
        color: root.hasError ? ThemeKorvel.colors.error : ThemeKorvel.colors.onSurfaceVariant
    }

    IconButtonKorvel {
        objectName: root.objectName !== "" ? root.objectName + "Toggle" : ""
        x: root.width - width
        y: (input.height - height) / 2
        visible: root.trailingIcon !== ""
        iconName: root.trailingIcon
        tooltip: root.trailingTooltip
        focusPolicy: Qt.NoFocus
        onClicked: root.trailingClicked()
    }

    FieldLabelKorvel {
        id: labelText
        text: root.label
        floated: root.floated
        restX: input.leftPadding
        fieldHeight: input.height
        color: root.hasError ? ThemeKorvel.colors.error : input.activeFocus ? ThemeKorvel.colors.primary : ThemeKorvel.colors.onSurfaceVariant
    }

    TextKorvel {
        x: input.leftPadding
        y: (input.height - height) / 2
        width: input.width - input.leftPadding - input.rightPadding
        visible: input.activeFocus && input.text.length === 0 && root.hint !== ""
        text: root.hint
        textStyle: ThemeKorvel.text.bodyLarge
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        elide: Text.ElideRight
        color: ThemeKorvel.colors.onSurfaceVariant
        Accessible.ignored: true
    }

    TextKorvel {
        id: errorLabel
        objectName: root.objectName !== "" ? root.objectName + "Error" : ""
        x: ThemeKorvel.measures.inputPaddingHorizontal
        y: input.height + 4
        width: root.width - 2 * x
        visible: root.hasError
        text: root.errorText
        textStyle: ThemeKorvel.text.bodySmall
        wrapMode: Text.Wrap
        color: ThemeKorvel.colors.error
    }
}
