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
    property string transcriptTextKorvel
    property int currentTab: 0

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
            Repeater {
                model: [
                    { icon: "auto_awesome", text: controller.texts.summarizeTab, name: "aiSummarizeTab" },
                    { icon: "chat", text: controller.texts.chatTab, name: "aiChatTab" }
                ]
                // Qt 6.4's qmllint does not see the panel's ids inside a delegate, though QML
                // resolves them there; nor does it know Qt.application's layout direction.
                delegate: T.AbstractButton {
                    id: tab
                    required property var modelData
                    required property int index
                    readonly property bool current: panel.currentTab === index // qmllint disable unqualified
                    readonly property color tint: current ? ThemeKorvel.colors.primary
                                                          : ThemeKorvel.colors.onSurfaceVariant
                    objectName: modelData.name
                    width: panel.width / 2 // qmllint disable unqualified
                    height: 72
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.text
                    Accessible.selected: current
                    onClicked: panel.currentTab = index // qmllint disable unqualified

                    background: Rectangle {
                        color: ThemeKorvel.withAlpha(tab.tint, tab.pressed ? 0.10
                                                     : (tab.hovered || tab.visualFocus) ? 0.08 : 0)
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
                    contentItem: Item { // qmllint disable deferred-property-id
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            IconKorvel {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: tab.modelData.icon
                                color: tab.tint
                            }
                            TextKorvel {
                                id: tabLabel
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: tab.modelData.text
                                textStyle: ThemeKorvel.text.titleSmall
                                color: tab.tint
                                Accessible.ignored: true
                            }
                        }
                    }
                }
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

            Flickable {
                id: summaryTab
                objectName: "aiSummaryTab"
                clip: true
                contentWidth: width
                contentHeight: summaryColumn.height + 32
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: summaryColumn
                    x: 16
                    y: 16
                    width: summaryTab.width - 32
                    spacing: 0

                    TextKorvel {
                        width: parent.width
                        text: controller.texts.summaryStyle
                        textStyle: ThemeKorvel.text.titleSmall
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                    }
                    Item { width: 1; height: 8 }
                    Flow {
                        width: parent.width
                        spacing: 8
                        Repeater {
                            model: controller.texts.styles
                            delegate: ChipKorvel {
                                required property string modelData
                                required property int index
                                objectName: "styleChip" + index
                                text: modelData
                                checkable: true
                                checked: controller.selectedStyle === index // qmllint disable unqualified
                                // A tap on the chosen chip keeps it chosen.
                                onClicked: {
                                    checked = Qt.binding(() => controller.selectedStyle === index)
                                    controller.selectStyle(index)
                                }
                            }
                        }
                    }
                    Item { width: 1; height: 16 }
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
                    Item { width: 1; height: 16 }

                    CardKorvel {
                        objectName: "summaryCard"
                        visible: controller.hasSummary
                        width: parent.width
                        height: summaryCardColumn.height + 32
                        Column {
                            id: summaryCardColumn
                            x: 16
                            y: 16
                            width: parent.width - 32
                            Item {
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
                            DividerKorvel { width: parent.width }
                            SelectableTextKorvel {
                                objectName: "summaryText"
                                width: parent.width
                                text: controller.summary
                                textStyle: ThemeKorvel.text.bodyMedium
                            }
                        }
                    }

                    Item { width: 1; height: actionCard.visible ? 16 : 0 }
                    CardKorvel {
                        id: actionCard
                        objectName: "actionItemsCard"
                        visible: controller.actionItems.length > 0
                        width: parent.width
                        height: actionColumn.height + 32
                        Column {
                            id: actionColumn
                            x: 16
                            y: 16
                            width: parent.width - 32
                            TextKorvel {
                                text: controller.texts.actionItems
                                textStyle: ThemeKorvel.text.titleMedium
                                font.weight: Font.Bold
                                Accessible.role: Accessible.Heading
                            }
                            DividerKorvel { width: parent.width }
                            Repeater {
                                model: controller.actionItems
                                delegate: Item {
                                    required property string modelData
                                    width: actionColumn.width // qmllint disable unqualified
                                    height: itemText.implicitHeight + 8
                                    IconKorvel {
                                        y: 4
                                        name: "check_box_outline_blank"
                                        size: 20
                                        color: ThemeKorvel.colors.primary
                                    }
                                    TextKorvel {
                                        id: itemText
                                        objectName: "actionItemText"
                                        x: 28
                                        y: 4
                                        width: parent.width - 28
                                        text: parent.modelData
                                        wrapMode: Text.Wrap
                                    }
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
                            color: ThemeKorvel.legibleGraphic(ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurfaceVariant, 0.5),
                                                               ThemeKorvel.colors.surface)
                        }
                        Item { width: 1; height: 16 }
                        TextKorvel {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: controller.texts.chatEmpty
                            textStyle: ThemeKorvel.text.bodyLarge
                            color: ThemeKorvel.colors.onSurfaceVariant
                        }
                        Item { width: 1; height: 8 }
                        TextKorvel {
                            width: parent.width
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
                        delegate: Item {
                            id: turn
                            required property string content
                            required property bool fromUser
                            width: chatList.width // qmllint disable unqualified
                            height: bubble.height + 8

                            Rectangle {
                                id: bubble
                                objectName: turn.fromUser ? "userBubble" : "assistantBubble"
                                readonly property real maxWidth: Math.min(turn.width - 32, panel.Window.width * 0.75) // qmllint disable unqualified
                                y: 4
                                x: turn.fromUser ? turn.width - 16 - width : 16
                                width: Math.min(maxWidth, bubbleText.implicitWidth + 24)
                                height: bubbleText.height + 24
                                radius: 16
                                color: turn.fromUser ? ThemeKorvel.colors.primaryContainer
                                                     : ThemeKorvel.colors.surfaceContainerHighest
                                // The one sharper corner, at the bottom on the sender's side.
                                Rectangle {
                                    width: 16
                                    height: 16
                                    radius: 4
                                    anchors.bottom: parent.bottom
                                    anchors.right: turn.fromUser ? parent.right : undefined
                                    anchors.left: turn.fromUser ? undefined : parent.left
                                    color: parent.color
                                }
                                SelectableTextKorvel {
                                    id: bubbleText
                                    objectName: "bubbleText"
                                    x: 12
                                    y: 12
                                    width: bubble.maxWidth - 24
                                    textStyle: ThemeKorvel.text.bodyMedium
                                    text: turn.content
                                    color: turn.fromUser ? ThemeKorvel.colors.onPrimaryContainer
                                                         : ThemeKorvel.colors.onSurface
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
                                color: input.activeFocus ? ThemeKorvel.colors.primary
                                     : input.hovered ? ThemeKorvel.colors.onSurface
                                     : ThemeKorvel.colors.outline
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
                        T.AbstractButton {
                            id: sendButton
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
                                color: sendButton.enabled ? ThemeKorvel.colors.primary
                                                          : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12)
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 20
                                    color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onPrimary,
                                                                 !sendButton.enabled ? 0 : sendButton.pressed ? 0.10
                                                                 : (sendButton.hovered || sendButton.visualFocus) ? 0.08 : 0)
                                }
                            }
                            contentItem: Item {
                                IconKorvel {
                                    anchors.centerIn: parent
                                    name: "send"
                                    size: 20
                                    // Points the way the text runs.
                                    transform: Scale {
                                        origin.x: 10
                                        xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1 // qmllint disable type
                                    }
                                    color: sendButton.enabled ? ThemeKorvel.colors.onPrimary
                                                              : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    function sendMessage() {
        if (controller.send(input.text))
            input.text = ""
    }
}
