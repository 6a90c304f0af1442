pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra

// One plan of the upgrade dialog: name, description and price in an outlined box; the
// recommended plan has a wider primary outline and a badge.
ButtonBaseKorvel {
    id: option
    property planOption plan
    property string recommendedText

    text: plan.name
    padding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: plan.name + ", " + plan.price

    // Made with the option: the badge's id sizes its own pill.
    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        // qmllint enable deferred-property-id
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                spacing: 8
                TextKorvel {
                    text: option.plan.name
                    textStyle: ThemeKorvel.text.titleMedium
                    font.weight: Font.Bold
                }
                Rectangle {
                    visible: option.plan.recommended
                    radius: 12
                    color: ThemeKorvel.colors.primaryContainer
                    implicitWidth: badge.implicitWidth + 16
                    implicitHeight: badge.implicitHeight + 4
                    TextKorvel {
                        id: badge
                        anchors.centerIn: parent
                        text: option.recommendedText
                        textStyle: ThemeKorvel.text.labelSmall
                        // The primary colour, moved only where it would not read on its pill.
                        color: ThemeKorvel.legibleText(ThemeKorvel.colors.primary, ThemeKorvel.colors.primaryContainer)
                    }
                }
            }
            TextKorvel {
                Layout.fillWidth: true
                text: option.plan.description
                textStyle: ThemeKorvel.text.bodySmall
                wrapMode: Text.Wrap
            }
        }
        TextKorvel {
            text: option.plan.price
            textStyle: ThemeKorvel.text.titleMedium
            font.weight: Font.Bold
            color: ThemeKorvel.colors.primary
        }
    }
    background: Rectangle {
        radius: 12
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, option.pressed ? 0.10 : option.hoverShown ? 0.08 : 0)
        border.width: option.plan.recommended ? 2 : 1
        border.color: option.plan.recommended ? ThemeKorvel.colors.primary : ThemeKorvel.colors.outline
    }
}
