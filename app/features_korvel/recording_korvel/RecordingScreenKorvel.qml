pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra

// The recording page: the controls bar (record button, status, elapsed time, level
// meters, model load), the meeting-notes area and the card panel (status, error,
// transcription in progress, transcript). Everything it shows follows the
// application-wide recording state, which outlives the page.
PageFrameKorvel {
    id: page
    objectName: "recordingScreen"

    RecordingScreenControllerKorvel {
        id: controller
    }
    // The levels and the clock change many times a second: only the meters and the
    // clock watch them.
    RecordingMetersKorvel {
        id: meters
    }
    readonly property recordingTextsKorvel texts: controller.texts
    readonly property color red: ThemeKorvel.fixed.red
    // What the controls bar shows through its translucent fill, and the red that reads on it.
    readonly property color barColor: ThemeKorvel.over(controlsBar.color, ThemeKorvel.colors.surface)
    readonly property color redText: ThemeKorvel.legibleText(page.red, page.barColor)

    // Qt 6.4 declares Qt.callLater as a plain property, so qmllint cannot see it is a
    // method.
    // qmllint disable type
    Component.onCompleted: Qt.callLater(controller.pageShown)

    // qmllint enable type
    barTitle: page.texts.title
    barActions: [
        IconButtonKorvel {
            objectName: "audioSettingsButton"
            iconName: "tune"
            tooltip: page.texts.audioSettings
            onClicked: audioSettings.open()
        },
        IconButtonKorvel {
            objectName: "transcriptionSettingsButton"
            iconName: "settings_voice"
            accessibleName: page.texts.transcriptionSettings
            onClicked: page.nav.push(ScreensKorvel.transcriptionSettings)
        }
    ]

    // The page scrolls as one only when the window is too short for the controls, the
    // smallest notes field and the card panel together; otherwise the column is exactly
    // as tall as the page and the notes field takes what the rest leaves.
    Flickable {
        id: body
        objectName: "recordingBody"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: column.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
        }
    }

    ColumnLayout {
        id: column
        // Written beside the scroller rather than inside it; it lives in its content.
        parent: body.contentItem
        width: body.width
        height: Math.max(body.height, column.implicitHeight)
        spacing: 0

        Rectangle {
            id: controlsBar
            objectName: "controlsBar"
            Layout.fillWidth: true
            implicitHeight: controlsRow.implicitHeight + 24
            color: controller.recording ? ThemeKorvel.withAlpha(page.red, 0.05) : ThemeKorvel.withAlpha(ThemeKorvel.colors.surfaceContainerHighest, 0.3)

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: controller.recording ? ThemeKorvel.withAlpha(page.red, 0.2) : ThemeKorvel.withAlpha(ThemeKorvel.colors.outlineVariant, 0.3)
            }

            RowLayout {
                id: controlsRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 0

                ButtonBaseKorvel {
                    id: recordButton
                    focusRingRadius: width / 2
                    objectName: "recordButton"
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    enabled: controller.recordEnabled
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: controller.recordActionName
                    onClicked: controller.pressRecord()

                    background: Item {
                        BoxShadowKorvel {
                            objectName: "recordButtonShadow"
                            visible: recordButton.enabled && controller.recording
                            // The shadow's box is the button grown by its spread of 2.
                            x: -2 - extent
                            y: -2 - extent
                            width: 52 + 2 * extent
                            height: 52 + 2 * extent
                            radius: 26
                            blurRadius: 8
                            color: ThemeKorvel.withAlpha(page.red, 0.3)
                        }
                        Rectangle {
                            objectName: "recordButtonFill"
                            anchors.fill: parent
                            radius: width / 2
                            color: !recordButton.enabled ? ThemeKorvel.withAlpha(ThemeKorvel.fixed.grey, 0.5) : controller.recording ? page.red : ThemeKorvel.colors.primary
                        }
                    }
                    contentItem: Item {
                        IconKorvel {
                            anchors.centerIn: parent
                            name: controller.recording ? "stop" : "mic"
                            size: 24
                            color: controller.recording || !recordButton.enabled ? "white" : ThemeKorvel.colors.onPrimary
                        }
                    }
                }

                ColumnLayout {
                    Layout.leftMargin: 12
                    Layout.fillWidth: true
                    spacing: 0
                    TextKorvel {
                        objectName: "recordingStatusLabel"
                        Layout.fillWidth: true
                        text: controller.statusLabel
                        textStyle: ThemeKorvel.text.titleSmall
                        font.weight: 600
                        color: controller.recording ? page.redText : ThemeKorvel.colors.onSurface
                        elide: Text.ElideRight
                    }
                    DigitCellsTextKorvel {
                        id: elapsed
                        objectName: "elapsedTime"
                        visible: controller.recording
                        cells: meters.elapsedCells
                        digitWidth: controller.widestDigit(elapsed.font)
                        accessibleName: meters.elapsedText
                        textStyle: ThemeKorvel.text.bodySmall
                        color: page.redText
                    }
                }

                LevelMeterKorvel {
                    objectName: "micLevelMeter"
                    Layout.rightMargin: 8
                    backgroundColor: page.barColor
                    visible: controller.recording
                    iconName: "mic"
                    accentColor: ThemeKorvel.fixed.green
                    level: meters.micLevel
                    accessibleName: page.texts.microphoneLevel
                    valueText: meters.micLevelText
                }
                LevelMeterKorvel {
                    objectName: "systemLevelMeter"
                    backgroundColor: page.barColor
                    visible: controller.recording
                    iconName: "volume_up"
                    accentColor: ThemeKorvel.fixed.blue
                    level: meters.systemLevel
                    accessibleName: page.texts.systemLevel
                    valueText: meters.systemLevelText
                }

                ButtonKorvel {
                    objectName: "loadModelButton"
                    visible: controller.showLoadButton
                    variant: ButtonVariantKorvel.Text
                    iconName: "download"
                    text: page.texts.load
                    onClicked: controller.loadModel()
                }
            }
        }

        Rectangle {
            objectName: "notesArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: notesColumn.implicitHeight + 32
            color: controller.recording ? ThemeKorvel.withAlpha(ThemeKorvel.colors.primaryContainer, 0.1) : "transparent"

            ColumnLayout {
                id: notesColumn
                anchors.fill: parent
                anchors.margins: 16
                spacing: 0

                RowLayout {
                    spacing: 0
                    IconKorvel {
                        name: "notes"
                        size: 20
                        color: ThemeKorvel.colors.primary
                    }
                    TextKorvel {
                        Layout.leftMargin: 8
                        text: page.texts.meetingNotes
                        textStyle: ThemeKorvel.text.titleSmall
                        font.weight: 600
                    }
                }
                TextKorvel {
                    objectName: "notesHint"
                    Layout.topMargin: 4
                    Layout.fillWidth: true
                    text: controller.notesHint
                    textStyle: ThemeKorvel.text.bodySmall
                    color: ThemeKorvel.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }

                ScrollView {
                    id: notesScroll
                    Layout.topMargin: 12
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    // A few lines of notes stay in sight however short the window.
                    Layout.minimumHeight: 120
                    Layout.preferredHeight: 120
                    enabled: controller.recording
                    background: Rectangle {
                        radius: 12
                        color: controller.recording ? ThemeKorvel.colors.surface : ThemeKorvel.withAlpha(ThemeKorvel.colors.surfaceContainerHighest, 0.3)
                    }

                    T.TextArea {
                        id: notesField
                        objectName: "notesField"
                        padding: 16
                        wrapMode: TextEdit.Wrap
                        verticalAlignment: TextEdit.AlignTop
                        textFormat: TextEdit.PlainText
                        selectByMouse: true
                        font.family: ThemeKorvel.text.bodyMedium.family
                        font.pixelSize: ThemeKorvel.text.bodyMedium.size
                        font.weight: ThemeKorvel.text.bodyMedium.weight
                        color: enabled ? ThemeKorvel.colors.onSurface : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
                        selectionColor: ThemeKorvel.withAlpha(ThemeKorvel.colors.primary, 0.4)
                        selectedTextColor: ThemeKorvel.colors.onSurface
                        placeholderText: controller.notesPlaceholder
                        placeholderTextColor: ThemeKorvel.colors.onSurfaceVariant
                        Accessible.name: page.texts.meetingNotes
                        onTextChanged: controller.setNotes(text)
                    }
                }
            }
        }

        Flickable {
            id: cardPanel
            objectName: "cardPanel"
            visible: controller.showCardPanel
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(200, cards.implicitHeight + 24)
            contentWidth: width
            contentHeight: cards.implicitHeight + 24
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
            }

            ColumnLayout {
                id: cards
                x: 12
                y: 12
                width: cardPanel.width - 24
                spacing: 0

                CardKorvel {
                    objectName: "statusCard"
                    // A card keeps 4 of room around itself.
                    Layout.margins: 4
                    visible: controller.hasStatus
                    Layout.fillWidth: true
                    implicitHeight: statusRow.implicitHeight + 32
                    color: ThemeKorvel.withAlpha(ThemeKorvel.fixed.blue, 0.1)
                    RowLayout {
                        id: statusRow
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        ProgressRingKorvel {
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            strokeWidth: 2
                            color: ThemeKorvel.colors.primary
                        }
                        TextKorvel {
                            objectName: "statusCardText"
                            Layout.fillWidth: true
                            text: controller.statusMessage
                            wrapMode: Text.Wrap
                        }
                    }
                }

                CardKorvel {
                    objectName: "errorCard"
                    // A card keeps 4 of room around itself.
                    Layout.margins: 4
                    visible: controller.hasError
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 32
                    color: ThemeKorvel.colors.errorContainer
                    RowLayout {
                        id: errorRow
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        IconKorvel {
                            name: "error_outline"
                            color: ThemeKorvel.colors.error
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            TextKorvel {
                                objectName: "errorCardText"
                                Layout.fillWidth: true
                                text: controller.errorMessage
                                color: ThemeKorvel.colors.onErrorContainer
                                wrapMode: Text.Wrap
                            }
                            ButtonKorvel {
                                objectName: "transcribeAgainButton"
                                visible: controller.canTranscribeAgain
                                // Lines up the label with the message above it.
                                Layout.leftMargin: -12
                                variant: ButtonVariantKorvel.Text
                                iconName: "refresh"
                                contentColor: ThemeKorvel.colors.onErrorContainer
                                text: page.texts.transcribeAgain
                                onClicked: controller.transcribeAgain()
                            }
                        }
                        IconButtonKorvel {
                            objectName: "errorCardClose"
                            iconName: "close"
                            accessibleName: page.texts.clearError
                            onClicked: controller.clearError()
                        }
                    }
                }

                CardKorvel {
                    objectName: "transcribingCard"
                    Layout.margins: 4
                    visible: controller.transcribing
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: transcribingColumn.implicitWidth + 48
                    implicitHeight: transcribingColumn.implicitHeight + 48
                    ColumnLayout {
                        id: transcribingColumn
                        x: 24
                        y: 24
                        spacing: 16
                        ProgressRingKorvel {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            color: ThemeKorvel.colors.primary
                        }
                        TextKorvel {
                            objectName: "transcribingText"
                            Layout.alignment: Qt.AlignHCenter
                            text: controller.transcribingText
                        }
                    }
                }

                CardKorvel {
                    objectName: "transcriptCard"
                    // A card keeps 4 of room around itself.
                    Layout.margins: 4
                    visible: controller.hasTranscript
                    Layout.fillWidth: true
                    implicitHeight: transcriptColumn.implicitHeight + 32
                    ColumnLayout {
                        id: transcriptColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            TextKorvel {
                                objectName: "transcriptTitle"
                                Layout.fillWidth: true
                                text: controller.transcriptTitle
                                textStyle: ThemeKorvel.text.titleMedium
                                font.weight: Font.Bold
                            }
                            IconButtonKorvel {
                                objectName: "copyTranscriptButton"
                                iconName: "content_copy"
                                tooltip: page.texts.copy
                                onClicked: controller.copyTranscript()
                            }
                        }
                        DividerKorvel {
                            Layout.fillWidth: true
                        }
                        SelectableTextKorvel {
                            objectName: "transcriptText"
                            Layout.fillWidth: true
                            text: controller.transcript
                            textStyle: ThemeKorvel.text.bodyLarge
                        }
                        RowLayout {
                            Layout.topMargin: 16
                            Layout.fillWidth: true
                            spacing: 12
                            ButtonKorvel {
                                objectName: "saveTranscriptButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                variant: ButtonVariantKorvel.Outlined
                                iconName: "save"
                                text: page.texts.save
                                onClicked: controller.saveTranscript()
                            }
                            ButtonKorvel {
                                objectName: "aiFeaturesButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                variant: ButtonVariantKorvel.Filled
                                iconName: "auto_awesome"
                                text: page.texts.aiFeatures
                                onClicked: page.nav.openTranscriptDetail(controller.transcript, controller.transcriptDetailTitle())
                            }
                        }
                    }
                }
            }
        }
    }

    AudioSettingsSheetKorvel {
        id: audioSettings
        objectName: "audioSettingsSheet"
        parent: page
        anchors.fill: parent
        z: 100
        screen: controller
        onChangeModeRequested: page.nav.push(ScreensKorvel.transcriptionSettings)
    }
}
