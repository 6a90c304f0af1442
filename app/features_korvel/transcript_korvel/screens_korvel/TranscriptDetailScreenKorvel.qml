pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// One transcript text under its title, with copy and share, and the AI assistant beside
// the text in a wide window or in its place in a narrow one.
PageFrameKorvel {
    id: page
    objectName: "transcriptDetailScreen"
    required property string transcriptTextKorvel
    required property string titleKorvel
    // Narrow layout: whether the AI panel replaces the text.
    property bool showAiPanel: false
    readonly property bool wide: controller.isWide(page.Window.width)
    readonly property bool aiShown: wide || showAiPanel

    TranscriptDetailControllerKorvel {
        id: controller
        transcriptText: page.transcriptTextKorvel
        title: page.titleKorvel
    }

    barTitle: controller.shownTitle
    barActions: [
        IconButtonKorvel {
            objectName: "detailCopyButton"
            iconName: "content_copy"
            tooltip: controller.texts.copyTranscript
            onClicked: controller.copyTranscript()
        },
        IconButtonKorvel {
            objectName: "shareTranscriptButton"
            iconName: "share"
            tooltip: controller.texts.share
            onClicked: {
                if (controller.share())
                    shareDialog.open();
            }
        },
        IconButtonKorvel {
            objectName: "aiToggleButton"
            visible: !page.wide
            iconName: page.showAiPanel ? "close" : "auto_awesome"
            tooltip: page.showAiPanel ? controller.texts.hideAi : controller.texts.showAi
            onClicked: page.showAiPanel = !page.showAiPanel
        }
    ]

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The text in blocks: only the blocks in sight are laid out, so a long text
        // opens and scrolls at once. Copy takes the whole text.
        ListView {
            id: transcript
            objectName: "transcriptContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.showAiPanel || page.wide
            clip: true
            // Always draggable, even when the text is short.
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds
            model: controller.blocks
            // The chips above the text and the free space below it scroll with it. They
            // live in the view's margins, not in a header and footer: Qt 6.4 does not
            // build a header, a footer or a loader's item from a bound component.
            topMargin: quickActions.height
            bottomMargin: 80
            // The chips come and go with the layout: a view at its start shows them.
            onTopMarginChanged: {
                if (contentY <= originY)
                    contentY = originY - topMargin;
            }

            Flickable {
                id: quickActions
                objectName: "quickActions"
                parent: transcript.contentItem
                y: transcript.originY - height
                visible: !page.wide
                width: transcript.width
                height: visible ? 32 + 16 : 0
                contentWidth: chipRow.width + 32
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: chipRow
                    x: 16
                    y: 8
                    spacing: 8
                    ChipKorvel {
                        objectName: "quickSummarize"
                        iconName: "auto_awesome"
                        text: controller.texts.summarize
                        onClicked: page.showAiPanel = true
                    }
                    ChipKorvel {
                        objectName: "quickChat"
                        iconName: "chat"
                        text: controller.texts.chat
                        onClicked: page.showAiPanel = true
                    }
                    ChipKorvel {
                        objectName: "quickActionItems"
                        iconName: "checklist"
                        text: controller.texts.actionItems
                        onClicked: page.showAiPanel = true
                    }
                }
            }

            delegate: SelectableTextKorvel {
                required text
                required property bool textFirst
                required property bool textLast
                objectName: "transcriptFullText"
                x: 16
                width: transcript.width - 32
                topPadding: textFirst ? 16 : 0
                bottomPadding: textLast ? 16 : 0
                textStyle: ThemeKorvel.text.bodyLarge
                lineHeightFactor: 1.6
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
                // The row inside 16 of padding, and the border below the padding.
                implicitHeight: bandRow.implicitHeight + 32 + 1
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
                    anchors.bottomMargin: 16 + 1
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
            Repeater {
                model: page.aiShown ? 1 : 0
                delegate: AiPanelKorvel {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    transcriptTextKorvel: page.transcriptTextKorvel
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
                shareDialog.close();
                controller.copyTranscript();
            }
        }
    }
}
