import QtQuick
import QtQuick.Layouts
import Tovra

// The credits card: the signed-in user's balance against the monthly allowance, a bar
// of what remains, the plan and a warning when credits run low. Empty (no space) while
// signed out, when the balance failed or when there is none; a small progress ring
// while it loads. A tappable card sends tapKorvel when tapped.
Item {
    id: root
    property bool tappableKorvel: false
    signal tapKorvel
    readonly property alias controller: credits

    CreditIndicatorControllerKorvel {
        id: credits
    }

    readonly property bool low: credits.low
    readonly property color accent: low ? ThemeKorvel.colors.error : ThemeKorvel.colors.primary

    visible: credits.mode !== CreditIndicatorControllerKorvel.Hidden
    implicitWidth: credits.mode === CreditIndicatorControllerKorvel.Loading ? 60 : credits.mode === CreditIndicatorControllerKorvel.Card ? 320 : 0
    implicitHeight: credits.mode === CreditIndicatorControllerKorvel.Loading ? 16 : credits.mode === CreditIndicatorControllerKorvel.Card ? card.implicitHeight : 0

    Item {
        objectName: "creditLoading"
        visible: credits.mode === CreditIndicatorControllerKorvel.Loading
        width: 60
        height: 16
        ProgressRingKorvel {
            anchors.centerIn: parent
            width: 16
            height: 16
            strokeWidth: 2
            color: ThemeKorvel.colors.primary
        }
    }

    CardKorvel {
        id: card
        objectName: "creditCard"
        visible: credits.mode === CreditIndicatorControllerKorvel.Card
        width: root.width
        implicitHeight: column.implicitHeight + 32
        height: implicitHeight
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.surfaceContainerHighest, 0.5)

        ButtonBaseKorvel {
            id: tapArea
            focusRingRadius: ThemeKorvel.measures.cardRadius
            objectName: "creditCardTap"
            anchors.fill: parent
            enabled: root.tappableKorvel
            hoverEnabled: enabled
            Accessible.role: Accessible.Button
            Accessible.name: credits.title + " " + credits.balanceText
            onClicked: root.tapKorvel()
            background: Rectangle {
                radius: 12
                color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, tapArea.pressed ? 0.10 : tapArea.hoverShown ? 0.08 : 0)
            }
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: card.width - 32
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                IconKorvel {
                    objectName: "creditIcon"
                    name: "toll"
                    color: root.accent
                }
                TextKorvel {
                    Layout.leftMargin: 8
                    text: credits.title
                    textStyle: ThemeKorvel.text.titleMedium
                }
                Item {
                    Layout.fillWidth: true
                }
                TextKorvel {
                    objectName: "creditBalance"
                    text: credits.balanceText
                    textStyle: ThemeKorvel.text.titleMedium
                    font.weight: Font.Bold
                    color: root.accent
                }
            }
            LinearBarKorvel {
                objectName: "creditBar"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.preferredHeight: 8
                radius: 4
                value: credits.remainingFraction
                trackColor: ThemeKorvel.colors.surfaceContainerHighest
                color: root.accent
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 0
                TextKorvel {
                    objectName: "creditPlan"
                    text: credits.planLabel
                    textStyle: ThemeKorvel.text.bodySmall
                    color: ThemeKorvel.colors.onSurfaceVariant
                }
                Item {
                    Layout.fillWidth: true
                }
                TextKorvel {
                    objectName: "creditLow"
                    visible: root.low
                    text: credits.lowCreditsText
                    textStyle: ThemeKorvel.text.bodySmall
                    font.weight: Font.Medium
                    color: ThemeKorvel.colors.error
                }
            }
        }
    }
}
