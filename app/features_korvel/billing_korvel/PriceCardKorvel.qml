pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tovra

// One price option: tier and price, the features and a subscribe button; a tap on the
// card or the button asks for checkout. The pro option is recommended and raised.
ButtonBaseKorvel {
    id: card
    property priceCard option
    property string recommendedText
    signal subscribe

    readonly property color cardColor: option.recommended ? ThemeKorvel.colors.primaryContainer : ThemeKorvel.colors.surfaceContainerHighest
    // The price and the feature marks are in the primary colour on every card; on the
    // recommended card's primary container they move only where they would not read.
    readonly property color accentText: ThemeKorvel.legibleText(ThemeKorvel.colors.primary, cardColor)
    readonly property color accentGraphic: ThemeKorvel.legibleGraphic(ThemeKorvel.colors.primary, cardColor)
    // The tier name and the features are in the plain text colour on both cards, the
    // monthly equivalent muted.
    readonly property color mutedText: ThemeKorvel.legibleText(ThemeKorvel.colors.onSurfaceVariant, cardColor)

    padding: 20
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: option.tierName + ", " + option.price
    onClicked: card.subscribe()

    // Made with the card: the badge's id sizes its own pill.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Rectangle {
                    visible: card.option.recommended
                    Layout.bottomMargin: 8
                    radius: 4
                    color: ThemeKorvel.colors.primary
                    implicitWidth: badge.implicitWidth + 16
                    implicitHeight: badge.implicitHeight + 4
                    TextKorvel {
                        id: badge
                        anchors.centerIn: parent
                        text: card.recommendedText
                        textStyle: ThemeKorvel.text.labelSmall
                        font.weight: Font.Bold
                        color: ThemeKorvel.colors.onPrimary
                    }
                }
                TextKorvel {
                    Layout.fillWidth: true
                    text: card.option.tierName
                    textStyle: ThemeKorvel.text.titleLarge
                    font.weight: Font.Bold
                }
            }
            ColumnLayout {
                spacing: 0
                TextKorvel {
                    Layout.alignment: Qt.AlignRight
                    text: card.option.price
                    textStyle: ThemeKorvel.text.headlineSmall
                    font.weight: Font.Bold
                    color: card.accentText
                }
                TextKorvel {
                    visible: card.option.monthlyEquivalent !== ""
                    Layout.alignment: Qt.AlignRight
                    text: card.option.monthlyEquivalent
                    textStyle: ThemeKorvel.text.bodySmall
                    color: card.mutedText
                }
            }
        }
        DividerKorvel {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 8
        }
        Repeater {
            model: card.option.features
            RowLayout {
                id: feature
                required property string modelData
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                spacing: 8
                IconKorvel {
                    name: "check_circle"
                    size: 18
                    color: card.accentGraphic
                }
                TextKorvel {
                    Layout.fillWidth: true
                    text: feature.modelData
                    wrapMode: Text.Wrap
                }
            }
        }
        ButtonKorvel {
            objectName: "subscribeButton_" + card.option.id
            Layout.fillWidth: true
            Layout.topMargin: 16
            variant: ButtonVariantKorvel.Filled
            text: card.option.subscribeText
            onClicked: card.subscribe()
        }
    }
    background: Rectangle {
        radius: ThemeKorvel.measures.cardRadius
        color: card.cardColor
        border.width: ThemeKorvel.measures.cardBorderWidth
        border.color: ThemeKorvel.colors.cardBorder
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, card.pressed ? 0.10 : card.hoverShown ? 0.08 : 0)
        }
        BoxShadowKorvel {
            visible: card.option.recommended
            z: -1
            x: -extent
            y: -extent + 1
            width: parent.width + 2 * extent
            height: parent.height + 2 * extent
            radius: 12
            blurRadius: 3
            offsetY: 1
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.shadow, 0.3)
        }
    }
}
