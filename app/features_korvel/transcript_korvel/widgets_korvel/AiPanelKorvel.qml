pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra

// The AI assistant for one transcript text: a summary tab (style chips, the summary
// and its action items) and a chat tab (bubbles, the thinking row and the input bar),
// with the error banner above both. Fills the height it is given.
Item {
    id: panel
    objectName: "aiPanel"
    required property string transcriptTextKorvel
    property int currentTab: AiPanelKorvel.Tab.Summary

    enum Tab {
        Summary,
        Chat
    }

    AiPanelControllerKorvel {
        id: controller
        transcriptText: panel.transcriptTextKorvel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            objectName: "aiTabBar"
            Layout.fillWidth: true
            Accessible.role: Accessible.PageTabList
            AiTab {
                objectName: "aiSummarizeTab"
                iconName: "auto_awesome"
                label: controller.texts.summarizeTab
                width: panel.width / 2
                current: panel.currentTab === AiPanelKorvel.Tab.Summary
                onClicked: panel.currentTab = AiPanelKorvel.Tab.Summary
            }
            AiTab {
                objectName: "aiChatTab"
                iconName: "chat"
                label: controller.texts.chatTab
                width: panel.width / 2
                current: panel.currentTab === AiPanelKorvel.Tab.Chat
                onClicked: panel.currentTab = AiPanelKorvel.Tab.Chat
            }
        }

        Rectangle {
            objectName: "aiErrorBanner"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: controller.hasError
            implicitHeight: Math.max(40, errorText.implicitHeight) + 24
            radius: 8
            color: ThemeKorvel.colors.errorContainer
            Accessible.role: Accessible.AlertMessage
            Accessible.name: controller.errorText
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                anchors.rightMargin: 4
                spacing: 8
                IconKorvel {
                    name: "error_outline"
                    color: ThemeKorvel.colors.error
                }
                TextKorvel {
                    id: errorText
                    objectName: "aiErrorText"
                    Layout.fillWidth: true
                    text: controller.errorText
                    wrapMode: Text.Wrap
                    color: ThemeKorvel.colors.onErrorContainer
                }
                IconButtonKorvel {
                    objectName: "aiErrorClose"
                    iconName: "close"
                    iconColor: ThemeKorvel.colors.onErrorContainer
                    accessibleName: controller.texts.closeError
                    onClicked: controller.clearError()
                }
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: panel.currentTab

            // The summary and its action items in blocks: only the blocks in sight are
            // laid out, however long the answer. Each row draws its slice of its card.
            ListView {
                id: summaryTab
                objectName: "aiSummaryTab"
                clip: true
                // The style chips and the button above the cards scroll with them. They
                // live in the view's top margin, not in a header: Qt 6.4 does not build a
                // header from a bound component.
                topMargin: 16 + summaryControls.height
                bottomMargin: 16
                boundsBehavior: Flickable.StopAtBounds
                model: controller.summaryRows

                Column {
                    id: summaryControls
                    parent: summaryTab.contentItem
                    x: 16
                    y: summaryTab.originY - height
                    width: summaryTab.width - 32
                    bottomPadding: 16
                    spacing: 0

                    TextKorvel {
                        width: parent.width
                        text: controller.texts.summaryStyle
                        textStyle: ThemeKorvel.text.titleSmall
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                    }
                    Flow {
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 16
                        spacing: 8
                        Repeater {
                            model: controller.texts.styles
                            delegate: ChipKorvel {
                                required property string modelData
                                required property int index
                                objectName: "styleChip" + index
                                text: modelData
                                checkable: true
                                checked: controller.selectedStyle === index
                                // A tap on the chosen chip keeps it chosen.
                                onClicked: {
                                    checked = Qt.binding(() => controller.selectedStyle === index);
                                    controller.selectStyle(index);
                                }
                            }
                        }
                    }
                    ButtonKorvel {
                        id: generate
                        objectName: "generateSummaryButton"
                        width: parent.width
                        variant: ButtonVariantKorvel.Filled
                        iconName: controller.busy ? "" : "auto_awesome"
                        text: controller.busy ? controller.texts.generating : controller.texts.generate
                        enabled: !controller.busy
                        leftPadding: controller.busy ? 24 + 16 + 8 : 24
                        onClicked: controller.summarize()
                        ProgressRingKorvel {
                            objectName: "generateBusyRing"
                            visible: controller.busy
                            x: (generate.width - generate.implicitContentWidth) / 2 - 8 - 8
                            y: (generate.height - height) / 2
                            width: 16
                            height: 16
                            strokeWidth: 2
                            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
                        }
                    }
                }

                delegate: Item {
                    id: piece
                    required property string text
                    required property int kind
                    required property bool textFirst
                    required property bool textLast
                    required property bool runFirst
                    required property bool runLast
                    readonly property bool isSummary: kind === AiPanelControllerKorvel.SummaryText
                    // Between the summary card and the action-items card.
                    readonly property real gap: runFirst && !isSummary ? 16 : 0
                    x: 16
                    width: summaryTab.width - 32
                    height: gap + slice.height

                    Item {
                        id: slice
                        objectName: !piece.runFirst ? "" : piece.isSummary ? "summaryCard" : "actionItemsCard"
                        y: piece.gap
                        width: parent.width
                        height: sliceContent.height + (piece.runFirst ? 16 : 0) + (piece.runLast ? 16 : 0)
                        clip: true
                        // The card, with its rounded ends only where they fall in this slice.
                        CardKorvel {
                            y: piece.runFirst ? 0 : -24
                            width: parent.width
                            height: parent.height + (piece.runFirst ? 0 : 24) + (piece.runLast ? 0 : 24)
                        }
                        Column {
                            id: sliceContent
                            x: 16
                            y: piece.runFirst ? 16 : 0
                            width: parent.width - 32

                            Item {
                                visible: piece.runFirst && piece.isSummary
                                width: parent.width
                                height: 48
                                TextKorvel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: controller.texts.summary
                                    textStyle: ThemeKorvel.text.titleMedium
                                    font.weight: Font.Bold
                                    Accessible.role: Accessible.Heading
                                }
                                IconButtonKorvel {
                                    objectName: "copySummaryButton"
                                    anchors.right: parent.right
                                    iconName: "content_copy"
                                    tooltip: controller.texts.copy
                                    onClicked: controller.copySummary()
                                }
                            }
                            TextKorvel {
                                visible: piece.runFirst && !piece.isSummary
                                text: controller.texts.actionItems
                                textStyle: ThemeKorvel.text.titleMedium
                                font.weight: Font.Bold
                                Accessible.role: Accessible.Heading
                            }
                            DividerKorvel {
                                visible: piece.runFirst
                                width: parent.width
                            }
                            SelectableTextKorvel {
                                objectName: "summaryText"
                                visible: piece.isSummary
                                width: parent.width
                                text: piece.isSummary ? piece.text : ""
                                textStyle: ThemeKorvel.text.bodyMedium
                            }
                            Item {
                                visible: !piece.isSummary
                                width: parent.width
                                height: itemText.implicitHeight + (piece.textFirst ? 4 : 0) + (piece.textLast ? 4 : 0)
                                IconKorvel {
                                    y: 4
                                    visible: piece.textFirst
                                    name: "check_box_outline_blank"
                                    size: 20
                                    color: ThemeKorvel.colors.primary
                                }
                                TextKorvel {
                                    id: itemText
                                    objectName: "actionItemText"
                                    x: 28
                                    y: piece.textFirst ? 4 : 0
                                    width: parent.width - 28
                                    text: piece.isSummary ? "" : piece.text
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "aiChatTab"
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Column {
                        objectName: "chatEmpty"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: controller.chatEmpty
                        IconKorvel {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "chat"
                            size: 48
                            color: ThemeKorvel.legibleGraphic(ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurfaceVariant, 0.5), ThemeKorvel.colors.surface)
                        }
                        TextKorvel {
                            width: parent.width
                            topPadding: 16
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: controller.texts.chatEmpty
                            textStyle: ThemeKorvel.text.bodyLarge
                            color: ThemeKorvel.colors.onSurfaceVariant
                        }
                        TextKorvel {
                            width: parent.width
                            topPadding: 8
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: controller.texts.chatExample
                            textStyle: ThemeKorvel.text.bodySmall
                            // Full strength: small text faded further falls below 4.5:1.
                            color: ThemeKorvel.colors.onSurfaceVariant
                        }
                    }

                    ListView {
                        id: chatList
                        objectName: "chatList"
                        anchors.fill: parent
                        visible: !controller.chatEmpty
                        clip: true
                        model: controller.chat
                        topMargin: 16
                        bottomMargin: 16
                        // A long turn comes in several rows, each drawing its slice of
                        // the bubble, so only the slices in sight are laid out.
                        delegate: Item {
                            id: turn
                            required property string text
                            required property int kind
                            required property bool textFirst
                            required property bool textLast
                            readonly property bool fromUser: kind === AiPanelControllerKorvel.UserTurn
                            width: chatList.width
                            height: bubble.height + (textFirst ? 4 : 0) + (textLast ? 4 : 0)

                            Item {
                                id: bubble
                                objectName: !turn.textFirst ? "" : turn.fromUser ? "userBubble" : "assistantBubble"
                                readonly property real maxWidth: Math.min(turn.width - 32, panel.Window.width * 0.75)
                                y: turn.textFirst ? 4 : 0
                                x: turn.fromUser ? turn.width - 16 - width : 16
                                width: turn.textFirst && turn.textLast ? Math.min(maxWidth, bubbleText.implicitWidth + 24) : maxWidth
                                height: bubbleText.height + (turn.textFirst ? 12 : 0) + (turn.textLast ? 12 : 0)
                                clip: true
                                // The bubble, with its rounded ends only where they fall in
                                // this slice.
                                Rectangle {
                                    id: shape
                                    y: turn.textFirst ? 0 : -32
                                    width: parent.width
                                    height: parent.height + (turn.textFirst ? 0 : 32) + (turn.textLast ? 0 : 32)
                                    radius: 16
                                    color: turn.fromUser ? ThemeKorvel.colors.primaryContainer : ThemeKorvel.colors.surfaceContainerHighest
                                    // The one sharper corner, at the bottom on the sender's side.
                                    Rectangle {
                                        width: 16
                                        height: 16
                                        radius: 4
                                        anchors.bottom: parent.bottom
                                        anchors.right: turn.fromUser ? parent.right : undefined
                                        anchors.left: turn.fromUser ? undefined : parent.left
                                        color: shape.color
                                    }
                                }
                                SelectableTextKorvel {
                                    id: bubbleText
                                    objectName: "bubbleText"
                                    x: 12
                                    y: turn.textFirst ? 12 : 0
                                    width: bubble.maxWidth - 24
                                    textStyle: ThemeKorvel.text.bodyMedium
                                    text: turn.text
                                    color: turn.fromUser ? ThemeKorvel.colors.onPrimaryContainer : ThemeKorvel.colors.onSurface
                                }
                            }
                        }
                    }
                }

                Item {
                    objectName: "thinkingRow"
                    Layout.fillWidth: true
                    visible: controller.busy
                    implicitHeight: thinking.implicitHeight + 16
                    Row {
                        id: thinking
                        anchors.centerIn: parent
                        spacing: 8
                        ProgressRingKorvel {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            strokeWidth: 2
                            color: ThemeKorvel.colors.primary
                        }
                        TextKorvel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: controller.texts.thinking
                        }
                    }
                }

                Rectangle {
                    objectName: "chatInputBar"
                    Layout.fillWidth: true
                    implicitHeight: 48 + 16
                    color: ThemeKorvel.colors.surfaceContainerHighest
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        height: 1
                        color: ThemeKorvel.colors.outlineVariant
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 8
                        T.TextField {
                            id: input
                            objectName: "chatInput"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 48
                            leftPadding: 16
                            rightPadding: 16
                            topPadding: 12
                            bottomPadding: 12
                            verticalAlignment: TextInput.AlignVCenter
                            font.family: ThemeKorvel.text.bodyLarge.family
                            font.pixelSize: ThemeKorvel.text.bodyLarge.size
                            color: ThemeKorvel.colors.onSurface
                            selectionColor: ThemeKorvel.withAlpha(ThemeKorvel.colors.primary, 0.4)
                            selectedTextColor: ThemeKorvel.colors.onSurface
                            selectByMouse: true
                            hoverEnabled: true
                            Accessible.name: controller.texts.inputHint
                            // The keyboard's send works even while an answer is pending.
                            onAccepted: panel.sendMessage()
                            background: OutlineKorvel {
                                radius: 4
                                borderWidth: input.activeFocus ? 2 : 1
                                color: input.activeFocus ? ThemeKorvel.colors.primary : input.hovered ? ThemeKorvel.colors.onSurface : ThemeKorvel.colors.outline
                            }
                            TextKorvel {
                                x: input.leftPadding
                                anchors.verticalCenter: parent.verticalCenter
                                visible: input.text.length === 0
                                text: controller.texts.inputHint
                                textStyle: ThemeKorvel.text.bodyLarge
                                color: ThemeKorvel.colors.onSurfaceVariant
                                Accessible.ignored: true
                            }
                        }
                        ButtonBaseKorvel {
                            id: sendButton
                            focusRingRadius: width / 2
                            objectName: "chatSendButton"
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            enabled: !controller.busy
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            Accessible.role: Accessible.Button
                            Accessible.name: controller.texts.send
                            onClicked: panel.sendMessage()
                            background: Rectangle {
                                radius: 20
                                color: sendButton.enabled ? ThemeKorvel.colors.primary : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12)
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 20
                                    color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onPrimary, !sendButton.enabled ? 0 : sendButton.pressed ? 0.10 : (sendButton.hoverShown || sendButton.visualFocus) ? 0.08 : 0)
                                }
                            }
                            contentItem: Item {
                                IconKorvel {
                                    anchors.centerIn: parent
                                    name: "send"
                                    size: 20
                                    // Points the way the text runs. (Qt 6.4's qmllint does not
                                    // know Qt.application's layout direction.)
                                    transform: Scale {
                                        origin.x: 10
                                        // qmllint disable type
                                        xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1
                                        // qmllint enable type
                                    }
                                    color: sendButton.enabled ? ThemeKorvel.colors.onPrimary : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // One tab of the bar: an icon above its label, underlined while current.
    component AiTab: ButtonBaseKorvel {
        id: tab
        required property string iconName
        required property string label
        required property bool current
        readonly property color tint: current ? ThemeKorvel.colors.primary : ThemeKorvel.colors.onSurfaceVariant
        height: 72
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        // Qt 6.4 tells a screen reader that any button is a push button, whatever role is
        // set here, and offers its "Press" (carried out by the base's press action).
        Accessible.role: Accessible.PageTab
        Accessible.name: label
        Accessible.selected: current

        background: Rectangle {
            color: ThemeKorvel.withAlpha(tab.tint, tab.pressed ? 0.10 : (tab.hoverShown || tab.visualFocus) ? 0.08 : 0)
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: ThemeKorvel.colors.outlineVariant
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                width: tabLabel.implicitWidth + 8
                height: 3
                radius: 1.5
                visible: tab.current
                color: ThemeKorvel.colors.primary
            }
        }
        // Made with the tab: the label's id sizes the tab's underline.
        // qmllint disable deferred-property-id
        contentItem: Item {
            // qmllint enable deferred-property-id
            Column {
                anchors.centerIn: parent
                spacing: 4
                IconKorvel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: tab.iconName
                    color: tab.tint
                }
                TextKorvel {
                    id: tabLabel
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tab.label
                    textStyle: ThemeKorvel.text.titleSmall
                    color: tab.tint
                    Accessible.ignored: true
                }
            }
        }
    }

    function sendMessage() {
        if (controller.send(input.text))
            input.text = "";
    }
}
