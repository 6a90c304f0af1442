import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// One transcript text under its title, with copy and share, and the AI assistant beside
// the text in a wide window or in its place in a narrow one.
Page {
    id: page
    objectName: "transcriptDetailScreen"
    property string transcriptTextKorvel
    property string titleKorvel
    // Narrow layout: whether the AI panel replaces the text.
    property bool showAiPanel: false
    readonly property bool wide: controller.isWide(page.Window.width)
    readonly property bool aiShown: wide || showAiPanel

    TranscriptDetailControllerKorvel {
        id: controller
        transcriptText: page.transcriptTextKorvel
    }
    NavigatorKorvel {
        id: nav
        page: page
    }

    background: Rectangle { color: ThemeKorvel.colors.surface }

    header: AppBarKorvel {
        title: page.titleKorvel
        showBack: true
        onBackClicked: nav.close()
        IconButtonKorvel {
            objectName: "detailCopyButton"
            iconName: "content_copy"
            tooltip: controller.texts.copyTranscript
            onClicked: controller.copyTranscript()
        }
        IconButtonKorvel {
            objectName: "shareTranscriptButton"
            iconName: "share"
            tooltip: controller.texts.share
            onClicked: {
                if (controller.share())
                    shareDialog.open()
            }
        }
        IconButtonKorvel {
            objectName: "aiToggleButton"
            visible: !page.wide
            iconName: page.showAiPanel ? "close" : "auto_awesome"
            tooltip: page.showAiPanel ? controller.texts.hideAi : controller.texts.showAi
            onClicked: page.showAiPanel = !page.showAiPanel
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: transcript
            objectName: "transcriptContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.showAiPanel || page.wide
            clip: true
            // Always draggable, even when the text is short.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            contentWidth: width
            contentHeight: transcriptColumn.height

            Column {
                id: transcriptColumn
                width: transcript.width

                Flickable {
                    objectName: "quickActions"
                    visible: !page.wide
                    width: parent.width
                    height: visible ? 32 + 16 : 0
                    contentWidth: chipRow.width + 32
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: chipRow
                        x: 16
                        y: 8
                        spacing: 8
                        Repeater {
                            model: [
                                { icon: "auto_awesome", text: controller.texts.summarize, name: "quickSummarize" },
                                { icon: "chat", text: controller.texts.chat, name: "quickChat" },
                                { icon: "checklist", text: controller.texts.actionItems, name: "quickActionItems" }
                            ]
                            // Qt 6.4's qmllint does not see the page's id inside a delegate or a
                            // loaded component, though QML resolves it there.
                            delegate: ChipKorvel {
                                required property var modelData
                                objectName: modelData.name
                                iconName: modelData.icon
                                text: modelData.text
                                onClicked: page.showAiPanel = true // qmllint disable unqualified
                            }
                        }
                    }
                }

                SelectableTextKorvel {
                    objectName: "transcriptFullText"
                    x: 16
                    width: parent.width - 32
                    topPadding: 16
                    bottomPadding: 16
                    text: page.transcriptTextKorvel
                    textStyle: ThemeKorvel.text.bodyLarge
                    lineHeightFactor: 1.6
                }
                Item { width: 1; height: 80 }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            visible: page.wide
            color: ThemeKorvel.colors.outlineVariant
        }

        ColumnLayout {
            objectName: "aiColumn"
            Layout.preferredWidth: page.wide ? 400 : -1
            Layout.fillWidth: !page.wide
            Layout.fillHeight: true
            visible: page.aiShown
            spacing: 0

            Rectangle {
                objectName: "aiHeaderBand"
                Layout.fillWidth: true
                implicitHeight: Math.max(40, bandRow.implicitHeight) + 32
                color: ThemeKorvel.colors.surfaceContainerHighest
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: ThemeKorvel.colors.outlineVariant
                }
                RowLayout {
                    id: bandRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    IconKorvel {
                        name: "auto_awesome"
                        color: ThemeKorvel.colors.primary
                    }
                    TextKorvel {
                        Layout.fillWidth: true
                        text: controller.texts.aiAssistant
                        textStyle: ThemeKorvel.text.titleMedium
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                    }
                    ButtonKorvel {
                        objectName: "backToTranscriptButton"
                        visible: !page.wide
                        variant: ButtonVariantKorvel.Text
                        text: controller.texts.backToTranscript
                        onClicked: page.showAiPanel = false
                    }
                }
            }

            // Built only while shown: hiding it gives up the AI state.
            Loader {
                objectName: "aiPanelLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
                active: page.aiShown
                sourceComponent: AiPanelKorvel {
                    transcriptTextKorvel: page.transcriptTextKorvel // qmllint disable unqualified
                }
            }
        }
    }

    TranscriptDialogKorvel {
        id: shareDialog
        objectName: "shareTranscriptDialog"
        title: controller.texts.shareTitle
        message: controller.texts.shareText

        ButtonKorvel {
            objectName: "shareDialogCancel"
            variant: ButtonVariantKorvel.Text
            text: controller.texts.cancel
            onClicked: shareDialog.close()
        }
        ButtonKorvel {
            objectName: "shareDialogCopy"
            variant: ButtonVariantKorvel.Tonal
            text: controller.texts.copyText
            onClicked: {
                shareDialog.close()
                controller.copyTranscript()
            }
        }
    }
}
