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
    readonly property alias model: creditModel

    CreditIndicatorModelKorvel {
        id: creditModel
    }

    readonly property bool low: creditModel.low
    readonly property color accent: low ? ThemeKorvel.colors.error : ThemeKorvel.colors.primary

    visible: creditModel.mode !== CreditIndicatorModelKorvel.Hidden
    implicitWidth: creditModel.mode === CreditIndicatorModelKorvel.Loading ? 60 : creditModel.mode === CreditIndicatorModelKorvel.Card ? 320 : 0
    implicitHeight: creditModel.mode === CreditIndicatorModelKorvel.Loading ? 16 : creditModel.mode === CreditIndicatorModelKorvel.Card ? card.implicitHeight : 0

    Item {
        objectName: "creditLoading"
        visible: creditModel.mode === CreditIndicatorModelKorvel.Loading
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
        visible: creditModel.mode === CreditIndicatorModelKorvel.Card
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
            Accessible.name: creditModel.title + " " + creditModel.balanceText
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
                    text: creditModel.title
                    textStyle: ThemeKorvel.text.titleMedium
                }
                Item {
                    Layout.fillWidth: true
                }
                TextKorvel {
                    objectName: "creditBalance"
                    text: creditModel.balanceText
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
                value: creditModel.remainingFraction
                trackColor: ThemeKorvel.colors.surfaceContainerHighest
                color: root.accent
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 0
                TextKorvel {
                    objectName: "creditPlan"
                    text: creditModel.planLabel
                    textStyle: ThemeKorvel.text.bodySmall
                    color: ThemeKorvel.colors.onSurfaceVariant
                }
                Item {
                    Layout.fillWidth: true
                }
                TextKorvel {
                    objectName: "creditLow"
                    visible: root.low
                    text: creditModel.lowCreditsText
                    textStyle: ThemeKorvel.text.bodySmall
                    font.weight: Font.Medium
                    color: ThemeKorvel.colors.error
                }
            }
        }
    }
}
