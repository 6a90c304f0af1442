pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The transcripts stored on the web service as cards, further pages appended while
// scrolling, pull-to-refresh at the top edge, swipe-to-delete with a confirmation, and
// a tap that opens the transcript detail screen.
PageFrameKorvel {
    id: page
    objectName: "transcriptListScreen"

    TranscriptListControllerKorvel {
        id: controller
    }

    // Qt 6.4 declares Qt.callLater as a plain property, so qmllint cannot see it is a
    // method.
    // Every opening reloads the list, after the first frame with the list kept from
    // the last visit.
    // qmllint disable type
    Component.onCompleted: Qt.callLater(controller.pageShown)

    // qmllint enable type
    barTitle: controller.texts.title
    barActions: [
        IconButtonKorvel {
            objectName: "transcriptSearchButton"
            iconName: "search"
            iconColor: ThemeKorvel.colors.onSurfaceVariant
            accessibleName: controller.texts.search
        },
        IconButtonKorvel {
            objectName: "transcriptFilterButton"
            iconName: "filter_list"
            iconColor: ThemeKorvel.colors.onSurfaceVariant
            accessibleName: controller.texts.filter
        }
    ]

    Column {
        objectName: "transcriptListError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: controller.showErrorView
        spacing: 16
        IconKorvel {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 64
            color: ThemeKorvel.colors.error
        }
        TextKorvel {
            objectName: "transcriptListErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: controller.errorText
            textStyle: ThemeKorvel.text.bodyLarge
        }
        ButtonKorvel {
            objectName: "transcriptListTryAgain"
            anchors.horizontalCenter: parent.horizontalCenter
            text: controller.texts.tryAgain
            onClicked: controller.refresh()
        }
    }

    ProgressRingKorvel {
        objectName: "transcriptListLoading"
        anchors.centerIn: parent
        visible: controller.showLoadingView
        width: 36
        height: 36
        strokeWidth: 4
        color: ThemeKorvel.colors.primary
    }

    EmptyStateKorvel {
        objectName: "transcriptListEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: controller.showEmptyView
        iconName: "description"
        iconSize: 64
        iconColor: ThemeKorvel.legibleGraphic(ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurfaceVariant, 0.5), ThemeKorvel.colors.surface)
        titleGap: 16
        title: controller.texts.emptyTitle
        titleStyle: ThemeKorvel.text.titleLarge
        titleColor: ThemeKorvel.colors.onSurface
        messageGap: 8
        message: controller.texts.emptyText
    }

    ListView {
        id: list
        objectName: "transcriptList"
        anchors.fill: parent
        visible: controller.showList
        clip: true
        model: controller.model
        topMargin: 8
        bottomMargin: 8 + (controller.showLoadingRow ? 36 + 32 : 0)
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Pulled down past the top edge far enough: reload from the first page.
        readonly property bool pulledFar: verticalOvershoot < -64
        onDraggingChanged: {
            if (!dragging && pulledFar)
                controller.refresh();
        }
        // Checked after the move has settled: a page asked for adds the loading row,
        // which changes the content height in turn.
        // qmllint disable type
        onContentYChanged: Qt.callLater(list.checkPaging)
        // qmllint enable type
        function checkPaging() {
            controller.scrolled(contentY + topMargin - originY, Math.max(0, contentHeight + topMargin + bottomMargin - height));
        }

        // The loading row after the last card lives in the view's bottom margin, not in
        // a footer: Qt 6.4 does not build a footer from a bound component.
        ProgressRingKorvel {
            objectName: "transcriptListLoadingRow"
            parent: list.contentItem
            x: (list.width - width) / 2
            y: list.originY + list.contentHeight + 16
            visible: controller.showLoadingRow
            width: 36
            height: 36
            strokeWidth: 4
            color: ThemeKorvel.colors.primary
        }

        delegate: Item {
            id: row
            required property int index
            required property string entryId
            required property string title
            required property string preview
            required property string fullTitle
            required property string fullPreview
            required property string dateText
            required property string durationText
            required property bool showDuration
            required property string wordsText
            required property bool hasSummary
            required property string deleteQuestion
            required property bool deleting

            objectName: "transcriptRow_" + entryId
            width: ListView.view.width
            height: card.height + 8
            // How far the card is pushed towards the start while swiping.
            property real dragOffset: 0
            readonly property real offset: deleting ? -width : dragOffset
            property real shownOffset: offset
            Behavior on shownOffset  {
                enabled: !swipe.active
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.OutCubic
                }
            }

            function askToDelete() {
                dragOffset = -width;
                deleteDialog.openFor(row.entryId, row.deleteQuestion);
            }
            // Back in place once the dialog is answered: for a refusal, or while the
            // service decides (the row's deleting state keeps it away until then).
            Connections {
                target: deleteDialog
                function onAnswered(entryId: string) {
                    if (entryId === row.entryId)
                        row.dragOffset = 0;
                }
            }

            Rectangle {
                objectName: "deleteBackground"
                x: 16
                y: 4
                width: card.width
                height: card.height
                radius: ThemeKorvel.measures.cardRadius
                visible: row.shownOffset < 0
                color: ThemeKorvel.colors.error
                IconKorvel {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "delete"
                    color: ThemeKorvel.colors.onError
                }
            }

            ButtonBaseKorvel {
                id: card
                focusRingRadius: ThemeKorvel.measures.cardRadius
                objectName: "transcriptCard"
                x: 16 + row.shownOffset
                y: 4
                width: row.width - 32
                height: implicitHeight
                implicitHeight: content.implicitHeight + 32
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: row.title
                Accessible.description: row.preview
                Keys.onDeletePressed: row.askToDelete()
                onClicked: page.nav.openTranscriptDetail(row.fullPreview, row.fullTitle)

                background: CardKorvel {
                    Rectangle {
                        anchors.fill: parent
                        radius: ThemeKorvel.measures.cardRadius
                        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, card.pressed ? 0.10 : (card.hoverShown || card.visualFocus) ? 0.08 : 0)
                    }
                }

                ColumnLayout {
                    id: content
                    x: 16
                    y: 16
                    width: card.width - 32
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextKorvel {
                            objectName: "transcriptCardTitle"
                            Layout.fillWidth: true
                            text: row.title
                            textStyle: ThemeKorvel.text.titleMedium
                            font.weight: Font.Bold
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            objectName: "aiBadge"
                            visible: row.hasSummary
                            radius: 8
                            color: ThemeKorvel.colors.primaryContainer
                            implicitWidth: badgeRow.implicitWidth + 16
                            implicitHeight: badgeRow.implicitHeight + 4
                            Row {
                                id: badgeRow
                                anchors.centerIn: parent
                                spacing: 4
                                IconKorvel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "auto_awesome"
                                    size: 12
                                    color: ThemeKorvel.colors.onPrimaryContainer
                                }
                                TextKorvel {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: controller.texts.aiBadge
                                    textStyle: ThemeKorvel.text.labelSmall
                                    color: ThemeKorvel.colors.onPrimaryContainer
                                }
                            }
                        }
                    }
                    TextKorvel {
                        objectName: "transcriptCardPreview"
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        text: row.preview
                        textStyle: ThemeKorvel.text.bodyMedium
                        color: ThemeKorvel.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Row {
                        Layout.topMargin: 12
                        spacing: 16
                        CardFact {
                            iconName: "calendar_today"
                            label: row.dateText
                            labelName: "transcriptCardDate"
                        }
                        CardFact {
                            visible: row.showDuration
                            iconName: "timer"
                            label: row.durationText
                            labelName: "transcriptCardDuration"
                        }
                        CardFact {
                            iconName: "text_fields"
                            label: row.wordsText
                            labelName: "transcriptCardWords"
                        }
                    }
                }
            }

            // Only from end to start; past 40 % of the width the deletion is asked for.
            DragHandler {
                id: swipe
                target: null
                yAxis.enabled: false
                enabled: !row.deleting
                onTranslationChanged: {
                    if (active)
                        row.dragOffset = Math.min(0, translation.x);
                }
                onActiveChanged: {
                    if (active)
                        return;
                    if (row.dragOffset < -row.width * 0.4)
                        row.askToDelete();
                    else
                        row.dragOffset = 0;
                }
            }
        }
    }

    ProgressRingKorvel {
        objectName: "transcriptListPullIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 40
        visible: controller.refreshing || (list.visible && list.verticalOvershoot < -16)
        width: 28
        height: 28
        strokeWidth: 3
        color: ThemeKorvel.colors.primary
    }

    // One fact of a card: its icon and its text.
    component CardFact: Row {
        id: fact
        required property string iconName
        required property string label
        required property string labelName
        spacing: 4
        IconKorvel {
            anchors.verticalCenter: parent.verticalCenter
            name: fact.iconName
            size: 14
        }
        TextKorvel {
            objectName: fact.labelName
            anchors.verticalCenter: parent.verticalCenter
            text: fact.label
            textStyle: ThemeKorvel.text.bodySmall
            color: ThemeKorvel.colors.onSurfaceVariant
        }
    }

    TranscriptDialogKorvel {
        id: deleteDialog
        objectName: "deleteTranscriptDialog"
        // The entry asked about; empty while the dialog is closed.
        property string entryId
        property bool confirmed: false
        title: controller.texts.deleteTitle

        // Closed with its entry and whether the deletion was confirmed.
        signal answered(string entryId, bool confirmed)

        function openFor(id: string, question: string) {
            entryId = id;
            message = question;
            confirmed = false;
            open();
        }
        onClosed: {
            if (entryId.length === 0)
                return;
            const id = entryId;
            entryId = "";
            if (confirmed)
                controller.deleteEntry(id);
            answered(id, confirmed);
        }

        ButtonKorvel {
            objectName: "deleteDialogCancel"
            variant: ButtonVariantKorvel.Text
            text: controller.texts.cancel
            onClicked: deleteDialog.close()
        }
        ButtonKorvel {
            objectName: "deleteDialogConfirm"
            variant: ButtonVariantKorvel.Filled
            text: controller.texts.confirmDelete
            onClicked: {
                deleteDialog.confirmed = true;
                deleteDialog.close();
            }
        }
    }
}
