pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tovra

// The add-key form in a modal sheet that may take the window's full height. The form is
// made when the sheet opens and destroyed when it closes, so nothing typed (the key
// least of all) outlives it. Escape, a tap beside it, the close button or a drag down
// discard it.
Popup {
    id: sheet
    property string preselectedProvider
    // How far a drag has pulled the sheet down from its place.
    property real dragOffset: 0
    signal added

    // Popups live in the window's overlay, outside the application view: take the
    // theme's look for the controls inside.
    Material.theme: ThemeKorvel.dark ? Material.Dark : Material.Light
    Material.accent: ThemeKorvel.colors.primary
    Material.foreground: ThemeKorvel.colors.onSurface
    Material.background: ThemeKorvel.colors.surfaceContainerLow

    function openFor(provider) {
        preselectedProvider = provider;
        open();
    }

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? Math.min(parent.width, 640) : 0
    height: parent ? Math.min(parent.height - 24, form.implicitHeight) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height + dragOffset : 0
    onOpened: dragOffset = 0
    onClosed: dragOffset = 0

    Overlay.modal: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.scrim, 0.32)
    }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -radius
            radius: 28
            color: ThemeKorvel.colors.surfaceContainerLow
        }
    }

    // Made with the sheet: its id sizes the sheet to the form.
    // Qt 6.4 declares Qt.callLater as a plain property and Qt.inputMethod as a plain
    // object, so qmllint cannot type those two lines.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // qmllint enable deferred-property-id
        id: form
        // One form while the sheet is open, none while it is closed. (A Repeater rather
        // than a Loader: Qt 6.4's Loader refuses to make a bound component.)
        Repeater {
            model: sheet.visible ? 1 : 0
            Flickable {
                id: scroll
                width: form.width
                height: form.height
                clip: true
                // qmllint disable type
                implicitHeight: fields.implicitHeight + 48 + Qt.inputMethod.keyboardRectangle.height
                // qmllint enable type
                contentWidth: width
                contentHeight: implicitHeight
                // Scrolls only when the form is taller than the window allows; otherwise a
                // vertical drag moves the sheet.
                interactive: contentHeight > height + 1
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                }

                AddApiKeySheetControllerKorvel {
                    id: controller
                    Component.onCompleted: {
                        if (sheet.preselectedProvider !== "")
                            chooseProvider(sheet.preselectedProvider);
                    }
                    // qmllint disable type
                    onAdded: Qt.callLater(function () {
                            // qmllint enable type
                            sheet.close();
                            sheet.added();
                        })
                }
                readonly property apiKeysTexts texts: controller.texts
                Binding {
                    target: form
                    property: "implicitHeight"
                    value: scroll.implicitHeight
                }
                // A screen reader names the sheet by its title (the popup's item holds the form's).
                Binding {
                    target: scroll.parent && scroll.parent.parent ? scroll.parent.parent.Accessible : null
                    property: "name"
                    value: scroll.texts.sheetTitle
                }
                Component.onDestruction: {
                    controller.sheetClosed();
                    keyField.text = "";
                }

                function submit() {
                    controller.submit(nameField.text, keyField.text, controller.showBaseUrl ? baseUrlField.text : "");
                }

                ColumnLayout {
                    id: fields
                    x: 24
                    y: 24
                    width: scroll.width - 48
                    spacing: 0

                    // A drag down past a quarter of the sheet, or a quick one, closes it; a
                    // shorter, slower one lets it spring back.
                    DragHandler {
                        id: pull
                        objectName: "addKeyDrag"
                        property real speed: 0
                        enabled: !scroll.interactive
                        target: null
                        xAxis.enabled: false
                        onTranslationChanged: {
                            sheet.dragOffset = Math.max(0, pull.translation.y);
                            pull.speed = pull.centroid.velocity.y;
                        }
                        onActiveChanged: {
                            if (pull.active)
                                return;
                            if (sheet.dragOffset > sheet.height / 4 || (sheet.dragOffset > 0 && pull.speed > 700))
                                sheet.close();
                            else
                                sheet.dragOffset = 0;
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        TextKorvel {
                            objectName: "addKeyTitle"
                            Layout.fillWidth: true
                            text: scroll.texts.sheetTitle
                            textStyle: ThemeKorvel.text.titleLarge
                            font.weight: Font.Bold
                            Accessible.role: Accessible.Heading
                        }
                        IconButtonKorvel {
                            objectName: "addKeyClose"
                            iconName: "close"
                            tooltip: scroll.texts.close
                            onClicked: sheet.close()
                        }
                    }
                    TextKorvel {
                        Layout.topMargin: 24
                        text: scroll.texts.provider
                        textStyle: ThemeKorvel.text.titleSmall
                    }
                    Flow {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 8
                        Repeater {
                            model: controller.providers
                            ButtonBaseKorvel {
                                id: chip
                                focusRingRadius: 8
                                required property keyProvider modelData
                                objectName: "providerChip_" + chip.modelData.id
                                readonly property bool selected: controller.selectedProvider === chip.modelData.id
                                text: chip.modelData.name
                                leftPadding: 12
                                rightPadding: 16
                                implicitHeight: 32
                                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                                hoverEnabled: true
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: text
                                Accessible.checked: selected
                                onClicked: controller.chooseProvider(chip.modelData.id)
                                contentItem: Row {
                                    spacing: 4
                                    IconKorvel {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: chip.selected ? "check" : chip.modelData.icon
                                        size: 18
                                        color: chip.selected ? ThemeKorvel.colors.onSecondaryContainer : ThemeKorvel.colors.onSurfaceVariant
                                    }
                                    TextKorvel {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: chip.text
                                        textStyle: ThemeKorvel.text.labelLarge
                                        color: chip.selected ? ThemeKorvel.colors.onSecondaryContainer : ThemeKorvel.colors.onSurfaceVariant
                                    }
                                }
                                background: Rectangle {
                                    radius: 8
                                    color: chip.selected ? ThemeKorvel.colors.secondaryContainer : ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurface, chip.hoverShown ? 0.08 : 0)
                                    border.width: chip.selected ? 0 : 1
                                    border.color: ThemeKorvel.colors.outline
                                }
                            }
                        }
                    }
                    TextFieldKorvel {
                        id: nameField
                        objectName: "apiKeyNameField"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: scroll.texts.name
                        hint: scroll.texts.nameHint
                        text: "Default Key"
                        errorText: controller.nameError
                    }
                    PasswordFieldKorvel {
                        id: keyField
                        objectName: "apiKeyField"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: scroll.texts.apiKey
                        hint: controller.keyHint
                        hidden: controller.obscureKey
                        showTooltip: scroll.texts.showKey
                        hideTooltip: scroll.texts.hideKey
                        errorText: controller.keyError
                        onToggleRequested: controller.toggleObscureKey()
                    }
                    TextFieldKorvel {
                        id: baseUrlField
                        objectName: "apiKeyBaseUrlField"
                        visible: controller.showBaseUrl
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: scroll.texts.baseUrl
                        hint: scroll.texts.baseUrlHint
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        errorText: controller.showBaseUrl ? controller.baseUrlError : ""
                    }
                    DropdownFieldKorvel {
                        id: modelBox
                        objectName: "apiKeyModelBox"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        label: scroll.texts.defaultModel
                        model: controller.models
                        textRole: "title"
                        valueRole: "value"
                        currentIndex: controller.selectedModelIndex
                        onActivated: function (i) {
                            controller.chooseModelAt(i);
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        implicitHeight: noteRow.implicitHeight + 24
                        radius: 8
                        color: ThemeKorvel.colors.surfaceContainerHighest
                        RowLayout {
                            id: noteRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 8
                            IconKorvel {
                                name: "security"
                                size: 20
                                color: ThemeKorvel.colors.primary
                            }
                            TextKorvel {
                                Layout.fillWidth: true
                                text: scroll.texts.note
                                textStyle: ThemeKorvel.text.bodySmall
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    ButtonKorvel {
                        objectName: "apiKeySubmitButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        Layout.bottomMargin: 16
                        variant: ButtonVariantKorvel.Filled
                        text: scroll.texts.addKey
                        busy: controller.submitting
                        onClicked: scroll.submit()
                    }
                }
            }
        }
    }
}
