pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// How recordings are transcribed: the mode, the language and the model, straight into
// the application-wide transcription settings. The advanced entries show fixed values.
PageFrameKorvel {
    id: page
    objectName: "transcriptionSettingsScreen"

    TranscriptionSettingsScreenControllerKorvel {
        id: controller
    }
    readonly property transcriptionSettingsTexts texts: controller.texts

    barTitle: page.texts.title

    ScrollPageKorvel {
        id: scroll
        anchors.fill: parent

        SectionHeaderKorvel {
            Layout.fillWidth: true
            title: page.texts.modeSection
        }
        Repeater {
            model: controller.modeCards
            ModeCardKorvel {
                id: modeEntry
                required property modeCard modelData
                objectName: "modeCard_" + modeEntry.modelData.mode
                Layout.fillWidth: true
                model: modeEntry.modelData
                configureText: page.texts.configureApiKeys
                onChooseRequested: function (mode) {
                    controller.chooseMode(mode);
                }
                onConfigureRequested: page.nav.push(ScreensKorvel.apiKeys)
            }
        }

        DividerKorvel {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        SectionHeaderKorvel {
            objectName: "languageHeader"
            Layout.fillWidth: true
            title: page.texts.languageSection
        }
        SwitchRowKorvel {
            objectName: "autoDetectTile"
            Layout.fillWidth: true
            leadingIcon: "translate"
            text: page.texts.autoDetect
            subtitle: page.texts.autoDetectSubtitle
            on: controller.autoDetect
            onToggleRequested: controller.setAutoDetect(!controller.autoDetect)
        }
        ListTileKorvel {
            objectName: "languageTile"
            visible: !controller.autoDetect
            Layout.fillWidth: true
            leadingIcon: "language"
            text: page.texts.language
            subtitle: controller.languageName
            trailingIcon: "chevron_right"
            onClicked: languageSheet.openWith(controller.languageOptions, controller.languageCode)
        }

        DividerKorvel {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        SectionHeaderKorvel {
            objectName: "modelHeader"
            Layout.fillWidth: true
            title: page.texts.modelSection
        }
        ListTileKorvel {
            objectName: "modelTile"
            Layout.fillWidth: true
            leadingIcon: "memory"
            text: page.texts.whisperModel
            subtitle: controller.modelLabel
            trailingIcon: "chevron_right"
            onClicked: modelSheet.openWith(controller.modelOptions, controller.modelKey)
        }

        DividerKorvel {
            Layout.fillWidth: true
            Layout.preferredHeight: 32
        }
        SectionHeaderKorvel {
            objectName: "advancedHeader"
            Layout.fillWidth: true
            title: page.texts.advancedSection
        }
        ListTileKorvel {
            objectName: "priorityTile"
            Layout.fillWidth: true
            leadingIcon: "tune"
            text: page.texts.priority
            subtitle: page.texts.prioritySubtitle
            trailingIcon: "chevron_right"
            onClicked: prioritySheet.openWith(controller.priorityOptions, "balanced")
        }
        ListTileKorvel {
            objectName: "audioQualityTile"
            Layout.fillWidth: true
            leadingIcon: "high_quality"
            text: page.texts.audioQuality
            subtitle: page.texts.audioQualitySubtitle
            trailingIcon: "chevron_right"
            onClicked: audioQualitySheet.openWith(controller.audioQualityOptions, "standard")
        }
        // Always on for now: a tap changes nothing.
        SwitchRowKorvel {
            objectName: "diarizationTile"
            Layout.fillWidth: true
            leadingIcon: "record_voice_over"
            text: page.texts.diarization
            subtitle: page.texts.diarizationSubtitle
            on: true
        }
        SwitchRowKorvel {
            objectName: "wordTimestampsTile"
            Layout.fillWidth: true
            leadingIcon: "timer"
            text: page.texts.wordTimestamps
            subtitle: page.texts.wordTimestampsSubtitle
            on: true
        }

        Rectangle {
            objectName: "aboutModesCard"
            Layout.bottomMargin: 32
            Layout.topMargin: 32
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: about.implicitHeight + 32
            radius: ThemeKorvel.measures.cardRadius
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.primaryContainer, 0.3)
            ColumnLayout {
                id: about
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0
                RowLayout {
                    Layout.bottomMargin: 12
                    spacing: 8
                    IconKorvel {
                        name: "info_outline"
                        size: 20
                        color: ThemeKorvel.colors.primary
                    }
                    TextKorvel {
                        text: page.texts.aboutModes
                        textStyle: ThemeKorvel.text.titleSmall
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                    }
                }
                Repeater {
                    model: controller.aboutRows
                    RowLayout {
                        id: modeInfo
                        required property choice modelData
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        spacing: 0
                        TextKorvel {
                            Layout.preferredWidth: 60
                            Layout.alignment: Qt.AlignTop
                            text: modeInfo.modelData.title
                            textStyle: ThemeKorvel.text.bodySmall
                            font.weight: Font.Bold
                        }
                        TextKorvel {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            text: modeInfo.modelData.subtitle
                            textStyle: ThemeKorvel.text.bodySmall
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }

    ChoiceSheetKorvel {
        id: languageSheet
        objectName: "languageSheet"
        title: page.texts.selectLanguage
        onChosen: function (value) {
            controller.setLanguage(value);
        }
    }
    ChoiceSheetKorvel {
        id: modelSheet
        objectName: "modelSheet"
        title: page.texts.selectModel
        onChosen: function (value) {
            controller.setModel(value);
        }
    }
    // The two advanced sheets store nothing.
    ChoiceSheetKorvel {
        id: prioritySheet
        objectName: "prioritySheet"
        title: page.texts.priority
    }
    ChoiceSheetKorvel {
        id: audioQualitySheet
        objectName: "audioQualitySheet"
        title: page.texts.audioQuality
    }
}
