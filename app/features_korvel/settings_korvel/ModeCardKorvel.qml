pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// One transcription-mode card: icon, title, subtitle, badge and radio mark over the
// description; at half opacity with its reason while it cannot be chosen, and with a
// "Configure API Keys" button while it is the chosen own-key mode.
Item {
    id: card
    property modeCard model
    property string configureText

    signal chooseRequested(string mode)
    signal configureRequested

    readonly property color accentColor: model.accent === ModeAccentKorvel.Primary ? ThemeKorvel.colors.primary : model.accent === ModeAccentKorvel.Secondary ? ThemeKorvel.colors.secondary : ThemeKorvel.colors.tertiary

    implicitHeight: frame.implicitHeight + 8
    opacity: model.selectable ? 1.0 : 0.5

    Rectangle {
        id: frame
        x: 16
        y: 4
        width: card.width - 32
        implicitHeight: body.implicitHeight + 32
        height: implicitHeight
        radius: 12
        color: "transparent"
        border.width: card.model.selected ? 2 : 1
        border.color: card.model.selected ? ThemeKorvel.colors.primary : ThemeKorvel.colors.outlineVariant

        ButtonBaseKorvel {
            id: tapArea
            focusRingRadius: 12
            objectName: "modeCardTap_" + card.model.mode
            anchors.fill: parent
            enabled: card.model.selectable
            hoverEnabled: true
            Accessible.role: Accessible.RadioButton
            Accessible.name: card.model.title
            Accessible.description: card.model.subtitle
            Accessible.checked: card.model.selected
            onClicked: card.chooseRequested(card.model.mode)
            background: Rectangle {
                radius: 12
                color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, !tapArea.enabled ? 0 : tapArea.pressed ? 0.10 : (tapArea.hoverShown || tapArea.visualFocus) ? 0.08 : 0)
            }
        }

        // A plain column: each child keeps its own height, whatever the rows around it.
        Column {
            id: body
            x: 16
            y: 16
            width: frame.width - 32
            spacing: 0

            RowLayout {
                width: body.width
                spacing: 0
                IconKorvel {
                    name: card.model.icon
                    color: card.model.selected ? ThemeKorvel.colors.primary : ThemeKorvel.colors.onSurfaceVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    spacing: 0
                    TextKorvel {
                        Layout.fillWidth: true
                        text: card.model.title
                        textStyle: ThemeKorvel.text.titleMedium
                        font.weight: Font.Bold
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                    TextKorvel {
                        Layout.fillWidth: true
                        text: card.model.subtitle
                        textStyle: ThemeKorvel.text.bodySmall
                        color: ThemeKorvel.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                        Accessible.ignored: true
                    }
                }
                Rectangle {
                    objectName: "modeBadge_" + card.model.mode
                    radius: 12
                    color: ThemeKorvel.withAlpha(card.accentColor, 0.2)
                    implicitWidth: badgeText.implicitWidth + 16
                    implicitHeight: badgeText.implicitHeight + 8
                    TextKorvel {
                        id: badgeText
                        anchors.centerIn: parent
                        text: card.model.badge
                        textStyle: ThemeKorvel.text.labelSmall
                        font.weight: Font.Bold
                        color: card.accentColor
                    }
                }
                RadioButton {
                    objectName: "modeRadio_" + card.model.mode
                    Layout.leftMargin: 8
                    checked: card.model.selected
                    enabled: card.model.selectable
                    // The card itself is the radio button screen readers see.
                    focusPolicy: Qt.NoFocus
                    Accessible.ignored: true
                    // The mark follows the stored mode only.
                    checkable: false
                    onClicked: card.chooseRequested(card.model.mode)
                }
            }
            TextKorvel {
                width: body.width
                topPadding: 8
                text: card.model.description
                textStyle: ThemeKorvel.text.bodySmall
                color: ThemeKorvel.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Item {
                visible: card.model.reason !== ""
                width: 1
                height: 8
            }
            RowLayout {
                visible: card.model.reason !== ""
                spacing: 4
                IconKorvel {
                    name: "info_outline"
                    size: 16
                    color: ThemeKorvel.colors.error
                }
                TextKorvel {
                    objectName: "modeReason_" + card.model.mode
                    text: card.model.reason
                    textStyle: ThemeKorvel.text.bodySmall
                    color: ThemeKorvel.colors.error
                }
            }
            Item {
                visible: card.model.showConfigure
                width: 1
                height: 12
            }
            ButtonKorvel {
                objectName: "configureApiKeysButton"
                visible: card.model.showConfigure
                variant: ButtonVariantKorvel.Outlined
                iconName: "vpn_key"
                text: card.configureText
                onClicked: card.configureRequested()
            }
        }
    }
}
