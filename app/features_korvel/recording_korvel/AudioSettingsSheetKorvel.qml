pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The audio-settings sheet of the recording page: what the next recording captures
// (input device, the computer's own audio) and the transcription mode with a way to
// change it. It rises over the page to half its height and can be dragged between 0.3
// and 0.8 of it; dragging it lower, a tap beside it or Escape closes it. It lives in
// the page, so a page pushed from it covers it and it is still open on the way back.
Item {
    id: sheet
    property RecordingScreenControllerKorvel screen
    property bool opened: false
    // The sheet's height as a share of the page's.
    property real extent: 0.5
    readonly property real minExtent: 0.3
    readonly property real maxExtent: 0.8

    signal changeModeRequested

    function open() {
        extent = 0.5;
        opened = true;
        // The button that opened it holds the focus; the sheet takes it, so that its
        // keys (Escape) reach it.
        const shown = body.itemAt(0);
        if (shown)
            shown.forceActiveFocus();
    }
    function close() {
        opened = false;
    }

    visible: opened

    // Made when the sheet opens and dropped when it closes: the sheet keeps nothing. A
    // repeater of at most one rather than a Loader: Qt 6.4's Loader makes its item in a
    // context of its own, which a component bound to this document refuses.
    Repeater {
        id: body
        model: sheet.opened ? 1 : 0
        onItemAdded: function (index, item) {
            item.forceActiveFocus();
        }
        delegate: Item {
            id: frame
            anchors.fill: parent
            focus: true
            Accessible.role: Accessible.Dialog
            Accessible.name: frame.texts.title
            Keys.onEscapePressed: sheet.close()
            // Escape closes the sheet before the page's own Escape (its back) sees it.
            Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape

            AudioSettingsControllerKorvel {
                id: controller
                screen: sheet.screen
            }
            readonly property audioSettingsTextsKorvel texts: controller.texts
            readonly property color modeColor: controller.modeAccent === AudioSettingsControllerKorvel.PrimaryAccent ? ThemeKorvel.colors.primary : controller.modeAccent === AudioSettingsControllerKorvel.OrangeAccent ? ThemeKorvel.fixed.orange : ThemeKorvel.fixed.green

            // The scrim takes the hover too: the page's controls under it lose theirs, and
            // with it their tooltips.
            MouseArea {
                objectName: "audioSettingsScrim"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: sheet.close()
                // The sheet is modal: a wheel that the sheet's content leaves (at its end,
                // or beside it) stops here, above the page.
                onWheel: wheel => wheel.accepted = true
                Rectangle {
                    anchors.fill: parent
                    color: ThemeKorvel.withAlpha(ThemeKorvel.colors.scrim, 0.54)
                }
            }

            Item {
                id: panel
                objectName: "audioSettingsPanel"
                width: Math.min(frame.width, 640)
                height: frame.height * sheet.extent
                x: (frame.width - width) / 2
                y: frame.height - height

                // The panel swallows taps so that only taps beside it close the sheet.
                MouseArea {
                    anchors.fill: parent
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: ThemeKorvel.colors.surface
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: Math.min(parent.height, 20)
                    color: ThemeKorvel.colors.surface
                }

                DragHandler {
                    id: drag
                    target: null
                    xAxis.enabled: false
                    property real startExtent: 0.5
                    onActiveChanged: {
                        if (active)
                            startExtent = sheet.extent;
                        else if (sheet.extent < sheet.minExtent)
                            sheet.close();
                    }
                    onTranslationChanged: {
                        if (active)
                            sheet.extent = Math.min(sheet.maxExtent, Math.max(0, startExtent - translation.y / frame.height));
                    }
                }

                Flickable {
                    id: scroller
                    anchors.fill: parent
                    clip: true
                    contentWidth: width
                    contentHeight: content.implicitHeight + 32
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: !drag.active

                    ColumnLayout {
                        id: content
                        x: 16
                        y: 16
                        width: scroller.width - 32
                        spacing: 0

                        Rectangle {
                            objectName: "audioSettingsHandle"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 4
                            radius: 2
                            color: ThemeKorvel.withAlpha(ThemeKorvel.fixed.grey, 0.3)
                        }
                        TextKorvel {
                            Layout.topMargin: 16
                            Layout.fillWidth: true
                            text: frame.texts.title
                            textStyle: ThemeKorvel.text.titleLarge
                            font.weight: Font.Bold
                            Accessible.role: Accessible.Heading
                        }

                        CardKorvel {
                            objectName: "audioInputCard"
                            Layout.topMargin: 20
                            Layout.fillWidth: true
                            Layout.margins: 4
                            implicitHeight: inputColumn.implicitHeight + 32
                            ColumnLayout {
                                id: inputColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 0

                                RowLayout {
                                    Layout.bottomMargin: 12
                                    spacing: 8
                                    IconKorvel {
                                        name: "mic"
                                        color: ThemeKorvel.colors.primary
                                    }
                                    TextKorvel {
                                        text: frame.texts.audioInput
                                        textStyle: ThemeKorvel.text.titleMedium
                                        font.weight: Font.Bold
                                    }
                                }

                                ProgressRingKorvel {
                                    objectName: "devicesLoading"
                                    visible: controller.devicesLoading
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.preferredWidth: 20
                                    Layout.preferredHeight: 20
                                    strokeWidth: 2
                                    color: ThemeKorvel.colors.primary
                                }
                                TextKorvel {
                                    objectName: "devicesError"
                                    visible: controller.devicesFailed
                                    Layout.fillWidth: true
                                    text: controller.devicesErrorText
                                    color: ThemeKorvel.colors.error
                                    wrapMode: Text.Wrap
                                }
                                RowLayout {
                                    objectName: "noDevicesRow"
                                    visible: controller.devicesEmpty
                                    Layout.fillWidth: true
                                    spacing: 0
                                    TextKorvel {
                                        Layout.fillWidth: true
                                        text: frame.texts.noDevices
                                        wrapMode: Text.Wrap
                                    }
                                    IconButtonKorvel {
                                        objectName: "refreshDevicesButton"
                                        iconName: "refresh"
                                        iconSize: 18
                                        tooltip: frame.texts.refresh
                                        onClicked: controller.refreshDevices()
                                    }
                                }
                                ComboBox {
                                    id: devices
                                    objectName: "deviceDropdown"
                                    visible: controller.deviceNames.length > 0
                                    Layout.fillWidth: true
                                    enabled: !controller.recording
                                    model: controller.deviceNames
                                    currentIndex: controller.selectedIndex
                                    displayText: controller.selectedName
                                    leftPadding: 12
                                    rightPadding: 12 + indicator.width
                                    topPadding: 8
                                    bottomPadding: 8
                                    Accessible.name: frame.texts.audioInput
                                    // The open list in the theme's colours (the default one stays light
                                    // on a dark desktop), read out under the field's name.
                                    popup.background: Rectangle {
                                        radius: 4
                                        color: ThemeKorvel.colors.surfaceContainer
                                    }
                                    Binding {
                                        target: devices.popup.contentItem ? devices.popup.contentItem.parent.Accessible : null
                                        property: "name"
                                        value: frame.texts.audioInput
                                    }
                                    // After a choice the field keeps the focus; Escape still closes the sheet
                                    // (an open list takes Escape itself first).
                                    Keys.onEscapePressed: sheet.close()
                                    onActivated: function (index) {
                                        controller.chooseDevice(index);
                                        // The list follows the chosen device, not the last click.
                                        currentIndex = Qt.binding(function () {
                                                return controller.selectedIndex;
                                            });
                                    }
                                    contentItem: TextKorvel {
                                        objectName: "deviceDropdownText"
                                        leftPadding: 0
                                        text: devices.displayText
                                        textStyle: ThemeKorvel.text.bodyLarge
                                        verticalAlignment: Text.AlignVCenter
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: devices.enabled ? ThemeKorvel.colors.onSurface : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.38)
                                    }
                                    background: Rectangle {
                                        implicitHeight: 48
                                        radius: 8
                                        color: "transparent"
                                        border.width: 1
                                        border.color: devices.enabled ? ThemeKorvel.colors.outline : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, 0.12)
                                    }
                                    delegate: ItemDelegate {
                                        id: option
                                        required property int index
                                        required property string modelData
                                        objectName: "deviceOption" + index
                                        Accessible.role: Accessible.ListItem
                                        Accessible.name: option.modelData
                                        Accessible.selectable: true
                                        Accessible.selected: index === controller.selectedIndex
                                        width: devices.width
                                        highlighted: devices.highlightedIndex === index
                                        background: Rectangle {
                                            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, option.highlighted ? 0.08 : 0)
                                        }
                                        contentItem: TextKorvel {
                                            Accessible.ignored: true
                                            text: option.modelData
                                            textStyle: ThemeKorvel.text.bodyLarge
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                            verticalAlignment: Text.AlignVCenter
                                        }
                                    }
                                }

                                SwitchRowKorvel {
                                    id: systemAudioRow
                                    objectName: "systemAudioRow"
                                    switchObjectName: "systemAudioSwitch"
                                    Layout.topMargin: 12
                                    Layout.fillWidth: true
                                    // No padding at the sides: the row lines up with the card's content.
                                    leftPadding: 0
                                    rightPadding: 0
                                    topPadding: 4
                                    bottomPadding: 4
                                    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
                                    enabled: !controller.recording
                                    text: frame.texts.systemAudioTitle
                                    subtitle: frame.texts.systemAudioSubtitle
                                    on: controller.captureSystemAudio
                                    onToggleRequested: controller.setCaptureSystemAudio(!controller.captureSystemAudio)
                                }
                            }
                        }

                        CardKorvel {
                            id: modeCard
                            objectName: "modeCard"
                            Layout.topMargin: 20
                            Layout.fillWidth: true
                            Layout.margins: 4
                            implicitHeight: modeRow.implicitHeight + 32
                            color: ThemeKorvel.withAlpha(frame.modeColor, 0.1)
                            RowLayout {
                                id: modeRow
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 0
                                IconKorvel {
                                    name: controller.modeIcon
                                    color: ThemeKorvel.legibleGraphic(frame.modeColor, ThemeKorvel.over(modeCard.color, ThemeKorvel.colors.surface))
                                }
                                ColumnLayout {
                                    Layout.leftMargin: 12
                                    Layout.fillWidth: true
                                    spacing: 0
                                    TextKorvel {
                                        objectName: "modeTitle"
                                        Layout.fillWidth: true
                                        text: controller.modeTitle
                                        textStyle: ThemeKorvel.text.titleMedium
                                        font.weight: Font.Bold
                                    }
                                    TextKorvel {
                                        objectName: "modeSubtitle"
                                        Layout.fillWidth: true
                                        text: controller.modeSubtitle
                                        textStyle: ThemeKorvel.text.bodySmall
                                        color: ThemeKorvel.colors.onSurfaceVariant
                                    }
                                }
                                ButtonKorvel {
                                    objectName: "changeModeButton"
                                    variant: ButtonVariantKorvel.Text
                                    text: frame.texts.change
                                    onClicked: sheet.changeModeRequested()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
