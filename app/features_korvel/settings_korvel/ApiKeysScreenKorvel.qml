pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The bring-your-own-key screen: what the mode is, the providers it supports and the
// form for a key. No key is kept in this build, so the introduction always shows.
PageFrameKorvel {
    id: page
    objectName: "apiKeysScreen"

    ApiKeysScreenControllerKorvel {
        id: controller
    }
    readonly property apiKeysTexts texts: controller.texts

    barTitle: page.texts.title
    barActions: [
        IconButtonKorvel {
            objectName: "apiKeysHelpButton"
            iconName: "help_outline"
            tooltip: page.texts.help
            onClicked: helpDialog.open()
        }
    ]

    ProgressRingKorvel {
        visible: controller.loading
        anchors.centerIn: parent
        width: 36
        height: 36
        strokeWidth: 4
        color: ThemeKorvel.colors.primary
    }

    ColumnLayout {
        objectName: "apiKeysError"
        visible: !controller.loading && controller.errorText !== ""
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        spacing: 0
        IconKorvel {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 64
            color: ThemeKorvel.colors.error
        }
        TextKorvel {
            Layout.topMargin: 16
            Layout.alignment: Qt.AlignHCenter
            text: page.texts.loadFailed
            textStyle: ThemeKorvel.text.titleMedium
        }
        TextKorvel {
            Layout.topMargin: 8
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: controller.errorText !== "" ? controller.errorText : page.texts.unknownError
        }
        ButtonKorvel {
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            variant: ButtonVariantKorvel.Tonal
            text: page.texts.retry
            onClicked: controller.loadKeys()
        }
    }

    ScrollPageKorvel {
        id: scroll
        objectName: "apiKeysIntro"
        visible: !controller.loading && controller.errorText === ""
        anchors.fill: parent
        // Room under the last row for the add button that floats over the page's end.
        bottomMargin: 80
        margin: 24

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: introColumn.implicitHeight + 32
            radius: ThemeKorvel.measures.cardRadius
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.primaryContainer, 0.3)
            ColumnLayout {
                id: introColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0
                RowLayout {
                    spacing: 8
                    IconKorvel {
                        name: "vpn_key"
                        color: ThemeKorvel.colors.primary
                    }
                    TextKorvel {
                        text: page.texts.introTitle
                        textStyle: ThemeKorvel.text.titleMedium
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                    }
                }
                TextKorvel {
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    text: page.texts.introText
                    textStyle: ThemeKorvel.text.bodyMedium
                    wrapMode: Text.Wrap
                }
            }
        }

        TextKorvel {
            Layout.bottomMargin: 12
            Layout.topMargin: 24
            text: page.texts.supportedProviders
            textStyle: ThemeKorvel.text.titleMedium
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Repeater {
            model: controller.providers
            Rectangle {
                id: providerCard
                required property keyProvider modelData
                objectName: "providerCard_" + providerCard.modelData.id
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                implicitHeight: 72
                radius: ThemeKorvel.measures.cardRadius
                color: ThemeKorvel.withAlpha(ThemeKorvel.colors.surfaceContainerHighest, 0.5)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 16
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 20
                        color: ThemeKorvel.withAlpha(providerCard.modelData.color, 0.2)
                        IconKorvel {
                            anchors.centerIn: parent
                            name: providerCard.modelData.icon
                            color: ThemeKorvel.legibleGraphic(providerCard.modelData.color, ThemeKorvel.over(parent.color, ThemeKorvel.over(providerCard.color, ThemeKorvel.colors.surface)))
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        TextKorvel {
                            Layout.fillWidth: true
                            text: providerCard.modelData.name
                            textStyle: ThemeKorvel.text.bodyLarge
                            elide: Text.ElideRight
                        }
                        TextKorvel {
                            Layout.fillWidth: true
                            text: providerCard.modelData.description
                            textStyle: ThemeKorvel.text.bodyMedium
                            color: ThemeKorvel.colors.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                    }
                    IconButtonKorvel {
                        objectName: "addKeyFor_" + providerCard.modelData.id
                        iconName: "add"
                        tooltip: page.texts.addKeyFor + providerCard.modelData.name
                        onClicked: addSheet.openFor(providerCard.modelData.id)
                    }
                }
            }
        }

        TextKorvel {
            Layout.bottomMargin: 12
            Layout.topMargin: 32
            text: page.texts.benefits
            textStyle: ThemeKorvel.text.titleMedium
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Repeater {
            model: controller.benefits
            RowLayout {
                id: benefit
                required property int index
                required property choice modelData
                objectName: "benefit_" + benefit.index
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: 12
                IconKorvel {
                    Layout.alignment: Qt.AlignTop
                    name: benefit.modelData.value
                    color: ThemeKorvel.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    TextKorvel {
                        text: benefit.modelData.title
                        textStyle: ThemeKorvel.text.bodyLarge
                        font.weight: Font.Medium
                    }
                    TextKorvel {
                        Layout.fillWidth: true
                        text: benefit.modelData.subtitle
                        textStyle: ThemeKorvel.text.bodySmall
                        color: ThemeKorvel.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    ButtonKorvel {
        objectName: "addKeyFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        variant: ButtonVariantKorvel.Filled
        iconName: "add"
        text: page.texts.addKey
        radius: 16
        verticalPadding: 18
        onClicked: addSheet.openFor("")
    }

    AddApiKeySheetKorvel {
        id: addSheet
        objectName: "addApiKeySheet"
        onAdded: controller.loadKeys()
    }

    DialogKorvel {
        id: helpDialog
        objectName: "apiKeysHelpDialog"
        title: page.texts.helpTitle
        width: Math.min(page.width - 48, 480)
        TextKorvel {
            objectName: "apiKeysHelpText"
            Layout.fillWidth: true
            text: page.texts.helpText
            textStyle: ThemeKorvel.text.bodyMedium
            wrapMode: Text.Wrap
        }
        footer: DialogActionsKorvel {
            ButtonKorvel {
                objectName: "apiKeysHelpGotIt"
                variant: ButtonVariantKorvel.Text
                text: page.texts.gotIt
                onClicked: helpDialog.close()
            }
        }
    }
}
