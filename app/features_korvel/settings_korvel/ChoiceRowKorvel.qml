pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// A radio row: the radio mark, a title and an optional subtitle; the whole row reacts.
ButtonBaseKorvel {
    id: row
    focusRingOffset: -4
    property string subtitle

    checkable: false
    implicitHeight: subtitle !== "" ? 72 : 56
    leftPadding: 8
    rightPadding: 24
    hoverEnabled: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.description: subtitle
    Accessible.checked: checked

    contentItem: RowLayout {
        spacing: 8
        RadioButton {
            checkable: false
            checked: row.checked
            enabled: row.enabled
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true
            onClicked: row.clicked()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TextKorvel {
                Layout.fillWidth: true
                text: row.text
                textStyle: ThemeKorvel.text.bodyLarge
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            TextKorvel {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textStyle: ThemeKorvel.text.bodyMedium
                color: ThemeKorvel.colors.onSurfaceVariant
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }
    background: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, row.pressed ? 0.10 : (row.hoverShown || row.visualFocus) ? 0.08 : 0)
    }
}
