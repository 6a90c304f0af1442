pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The signed-in user's subscription: plan, usage, the billing portal for an active
// subscription and, on the free plan, the prices with checkout. Checkout and portal
// pages open in the browser; the user comes back and refreshes.
PageFrameKorvel {
    id: page
    objectName: "billingScreen"

    BillingScreenControllerKorvel {
        id: controller
    }
    readonly property billingTexts texts: controller.texts
    StackView.onRemoved: controller.pageClosed()

    barTitle: page.texts.title
    barActions: [
        IconButtonKorvel {
            objectName: "billingRefreshButton"
            iconName: "refresh"
            tooltip: page.texts.refresh
            onClicked: controller.refresh()
        }
    ]

    ProgressRingKorvel {
        objectName: "billingLoading"
        visible: controller.view === BillingScreenControllerKorvel.Loading
        anchors.centerIn: parent
        width: 36
        height: 36
        strokeWidth: 4
        color: ThemeKorvel.colors.primary
    }

    ColumnLayout {
        objectName: "billingError"
        visible: controller.view === BillingScreenControllerKorvel.Failed
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16
        IconKorvel {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: ThemeKorvel.colors.error
        }
        TextKorvel {
            objectName: "billingErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: controller.errorText
        }
        ButtonKorvel {
            objectName: "billingRetryButton"
            Layout.alignment: Qt.AlignHCenter
            variant: ButtonVariantKorvel.Filled
            text: page.texts.retry
            onClicked: controller.retry()
        }
    }

    TextKorvel {
        objectName: "billingEmpty"
        visible: controller.view === BillingScreenControllerKorvel.NoRecord
        anchors.centerIn: parent
        text: page.texts.noRecord
    }

    ScrollPageKorvel {
        id: scroll
        objectName: "billingBody"
        visible: controller.view === BillingScreenControllerKorvel.Record
        anchors.fill: parent
        margin: 16

        // The plan.
        Rectangle {
            id: planCard
            objectName: "billingPlanCard"
            Layout.fillWidth: true
            implicitHeight: planColumn.implicitHeight + 40
            radius: ThemeKorvel.measures.cardRadius
            color: ThemeKorvel.withAlpha(controller.plan.color, 0.1)
            border.width: ThemeKorvel.measures.cardBorderWidth
            border.color: ThemeKorvel.colors.cardBorder
            ColumnLayout {
                id: planColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 0
                RowLayout {
                    spacing: 16
                    Rectangle {
                        implicitWidth: 56
                        implicitHeight: 56
                        radius: 12
                        color: ThemeKorvel.withAlpha(controller.plan.color, 0.2)
                        IconKorvel {
                            anchors.centerIn: parent
                            name: controller.plan.icon
                            size: 32
                            color: ThemeKorvel.legibleGraphic(controller.plan.color, ThemeKorvel.over(parent.color, ThemeKorvel.over(ThemeKorvel.withAlpha(controller.plan.color, 0.1), ThemeKorvel.colors.surface)))
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        TextKorvel {
                            objectName: "billingPlanName"
                            Layout.fillWidth: true
                            text: controller.plan.name
                            textStyle: ThemeKorvel.text.headlineSmall
                            font.weight: Font.Bold
                        }
                        // Green and orange move in tone only as far as the card's
                        // tint needs for the words to read.
                        TextKorvel {
                            objectName: "billingStatus"
                            visible: controller.plan.statusText !== ""
                            text: controller.plan.statusText
                            textStyle: ThemeKorvel.text.bodyMedium
                            color: controller.plan.statusKind === PlanStatusKindKorvel.NoSubscription ? ThemeKorvel.colors.onSurfaceVariant : ThemeKorvel.legibleText(controller.plan.statusKind === PlanStatusKindKorvel.Canceling ? ThemeKorvel.fixed.orange : ThemeKorvel.fixed.green, ThemeKorvel.over(planCard.color, ThemeKorvel.colors.surface))
                        }
                    }
                }
                ColumnLayout {
                    visible: controller.plan.periodDate !== ""
                    Layout.fillWidth: true
                    spacing: 0
                    DividerKorvel {
                        Layout.topMargin: 16
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        TextKorvel {
                            objectName: "billingPeriodLabel"
                            Layout.fillWidth: true
                            text: controller.plan.periodLabel
                            textStyle: ThemeKorvel.text.bodyMedium
                        }
                        TextKorvel {
                            objectName: "billingPeriodDate"
                            text: controller.plan.periodDate
                            textStyle: ThemeKorvel.text.bodyMedium
                            font.weight: Font.Bold
                        }
                    }
                }
            }
        }

        // Usage.
        TextKorvel {
            Layout.topMargin: 24
            text: page.texts.usageTitle
            textStyle: ThemeKorvel.text.titleLarge
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        Repeater {
            model: controller.usage
            ColumnLayout {
                id: usageEntry
                required property usageBar modelData
                Layout.fillWidth: true
                spacing: 0
                CardKorvel {
                    objectName: "usageCard_" + usageEntry.modelData.label
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    implicitHeight: usageColumn.implicitHeight + 32
                    ColumnLayout {
                        id: usageColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            IconKorvel {
                                name: usageEntry.modelData.icon
                                color: ThemeKorvel.legibleGraphic(usageEntry.modelData.color, ThemeKorvel.colors.surfaceContainerLow)
                            }
                            TextKorvel {
                                Layout.fillWidth: true
                                text: usageEntry.modelData.label
                                textStyle: ThemeKorvel.text.bodyMedium
                            }
                            RowLayout {
                                spacing: 0
                                TextKorvel {
                                    objectName: "usageUsed_" + usageEntry.modelData.label
                                    Layout.alignment: Qt.AlignBaseline
                                    text: usageEntry.modelData.usedText
                                    textStyle: ThemeKorvel.text.titleMedium
                                    font.weight: Font.Bold
                                }
                                TextKorvel {
                                    objectName: "usageLimit_" + usageEntry.modelData.label
                                    Layout.alignment: Qt.AlignBaseline
                                    text: " / " + usageEntry.modelData.limitText
                                    textStyle: ThemeKorvel.text.bodyMedium
                                    color: ThemeKorvel.colors.onSurfaceVariant
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 8
                            radius: 4
                            color: ThemeKorvel.withAlpha(usageEntry.modelData.color, 0.2)
                            Rectangle {
                                objectName: "usageFill_" + usageEntry.modelData.label
                                height: parent.height
                                width: parent.width * Math.max(0, Math.min(1, usageEntry.modelData.share))
                                radius: 4
                                color: usageEntry.modelData.high ? ThemeKorvel.fixed.red : usageEntry.modelData.color
                            }
                        }
                    }
                }
            }
        }
        CardKorvel {
            objectName: "billingTokensCard"
            Layout.bottomMargin: 24
            Layout.topMargin: 16
            Layout.fillWidth: true
            implicitHeight: tokensRow.implicitHeight + 32
            RowLayout {
                id: tokensRow
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                IconKorvel {
                    name: "memory"
                    color: ThemeKorvel.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TextKorvel {
                        Layout.fillWidth: true
                        text: page.texts.tokensLabel
                        textStyle: ThemeKorvel.text.bodyMedium
                    }
                    TextKorvel {
                        objectName: "billingTokens"
                        text: controller.tokensText
                        textStyle: ThemeKorvel.text.titleMedium
                        font.weight: Font.Bold
                    }
                }
            }
        }

        // The billing portal, for an active subscription.
        CardKorvel {
            objectName: "billingManageCard"
            visible: controller.showManage
            Layout.fillWidth: true
            implicitHeight: manageColumn.implicitHeight + 32
            ColumnLayout {
                id: manageColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0
                TextKorvel {
                    text: page.texts.manageTitle
                    textStyle: ThemeKorvel.text.titleMedium
                    font.weight: Font.Bold
                }
                TextKorvel {
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    text: page.texts.manageText
                    textStyle: ThemeKorvel.text.bodyMedium
                    color: ThemeKorvel.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                ButtonKorvel {
                    objectName: "billingManageButton"
                    Layout.topMargin: 16
                    variant: ButtonVariantKorvel.Tonal
                    text: page.texts.manageButton
                    busy: controller.busy
                    busySize: 16
                    onClicked: controller.openBillingPortal()
                }
            }
        }
        Item {
            Layout.preferredHeight: 24
        }

        // Prices, for the free plan.
        ProgressRingKorvel {
            objectName: "billingPricesLoading"
            visible: controller.pricing === BillingScreenControllerKorvel.PricesLoading
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 36
            implicitHeight: 36
            strokeWidth: 4
            color: ThemeKorvel.colors.primary
        }
        ColumnLayout {
            objectName: "billingPricing"
            visible: controller.pricing === BillingScreenControllerKorvel.PricesShown
            Layout.fillWidth: true
            spacing: 0
            TextKorvel {
                text: page.texts.upgradeTitle
                textStyle: ThemeKorvel.text.titleLarge
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            TextKorvel {
                Layout.topMargin: 8
                Layout.fillWidth: true
                text: page.texts.upgradeText
                textStyle: ThemeKorvel.text.bodyMedium
                color: ThemeKorvel.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Row {
                Layout.bottomMargin: 16
                Layout.topMargin: 16
                Layout.alignment: Qt.AlignHCenter
                Repeater {
                    model: controller.intervals
                    ButtonBaseKorvel {
                        id: segment
                        required property intervalOption modelData
                        required property int index
                        readonly property bool first: index === 0
                        objectName: "interval_" + segment.modelData.value
                        readonly property bool selected: controller.interval === segment.modelData.value
                        text: segment.modelData.label
                        leftPadding: 16
                        rightPadding: 16
                        implicitHeight: 40
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        hoverEnabled: true
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: text
                        Accessible.checked: selected
                        onClicked: controller.setInterval(segment.modelData.value)
                        contentItem: Row {
                            spacing: 8
                            IconKorvel {
                                visible: segment.selected
                                anchors.verticalCenter: parent.verticalCenter
                                name: "check"
                                size: 18
                                color: ThemeKorvel.colors.onSecondaryContainer
                            }
                            TextKorvel {
                                anchors.verticalCenter: parent.verticalCenter
                                text: segment.text
                                textStyle: ThemeKorvel.text.labelLarge
                                color: segment.selected ? ThemeKorvel.colors.onSecondaryContainer : ThemeKorvel.colors.onSurface
                            }
                        }
                        // The two parts make one pill: each draws the whole pill, cut at its
                        // inner edge, so that only the outer ends are round; the first part's
                        // inner edge is the line between them.
                        background: Item {
                            clip: true
                            Rectangle {
                                x: segment.first ? 0 : -radius
                                width: parent.width + radius
                                height: parent.height
                                radius: height / 2
                                color: segment.selected ? ThemeKorvel.colors.secondaryContainer : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, segment.hoverShown ? 0.08 : 0)
                                border.width: 1
                                border.color: ThemeKorvel.colors.outline
                            }
                            Rectangle {
                                visible: segment.first
                                x: parent.width - 1
                                width: 1
                                height: parent.height
                                color: ThemeKorvel.colors.outline
                            }
                        }
                    }
                }
            }
            Repeater {
                model: controller.priceCards
                PriceCardKorvel {
                    id: offer
                    required property priceCard modelData
                    objectName: "priceCard_" + offer.modelData.id
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12
                    option: offer.modelData
                    recommendedText: page.texts.recommended
                    onSubscribe: controller.startCheckout(offer.modelData.id)
                }
            }
        }
    }
}
