pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The settings list: account, transcription, storage, appearance and about, and
// sign-out for a signed-in user. Several entries only show where a setting will live.
PageFrameKorvel {
    id: page
    objectName: "settingsScreen"

    SettingsScreenControllerKorvel {
        id: controller
        onSignInRequested: page.nav.push(ScreensKorvel.login)
    }
    readonly property settingsTexts texts: controller.texts

    barTitle: page.texts.title

    ScrollPageKorvel {
        id: scroll
        anchors.fill: parent
        // Room under the last entry.
        bottomMargin: 32

        SectionHeaderKorvel {
            Layout.fillWidth: true
            title: page.texts.account
        }

        ListTileKorvel {
            objectName: "settingsAccountTile"
            visible: controller.signedIn
            Layout.fillWidth: true
            text: controller.accountTitle
            subtitle: controller.accountSubtitle
            trailingIcon: "chevron_right"
            implicitHeight: 80
            leftPadding: 16 + 48 + 16
            UserAvatarKorvel {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                sizeKorvel: 48
            }
        }
        CreditIndicatorKorvel {
            objectName: "settingsCredits"
            visible: controller.signedIn && implicitHeight > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            tappableKorvel: true
            onTapKorvel: upgradeDialog.open()
        }
        Rectangle {
            objectName: "settingsSignInCard"
            visible: !controller.signedIn
            Layout.fillWidth: true
            Layout.margins: 16
            implicitHeight: signInColumn.implicitHeight + 32
            radius: ThemeKorvel.measures.cardRadius
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.primaryContainer, 0.3)
            ColumnLayout {
                id: signInColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0
                TextKorvel {
                    Layout.fillWidth: true
                    text: page.texts.signInCardTitle
                    textStyle: ThemeKorvel.text.titleMedium
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
                TextKorvel {
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    text: page.texts.signInCardText
                    textStyle: ThemeKorvel.text.bodyMedium
                    wrapMode: Text.Wrap
                }
                ButtonKorvel {
                    objectName: "settingsSignInButton"
                    Layout.topMargin: 12
                    variant: ButtonVariantKorvel.Filled
                    text: page.texts.signIn
                    onClicked: page.nav.push(ScreensKorvel.login)
                }
            }
        }

        DividerKorvel {
            Layout.fillWidth: true
        }
        SectionHeaderKorvel {
            Layout.fillWidth: true
            title: page.texts.transcription
        }
        ListTileKorvel {
            objectName: "settingsTranscriptionTile"
            Layout.fillWidth: true
            leadingIcon: "graphic_eq"
            text: page.texts.transcriptionSettings
            subtitle: page.texts.transcriptionSettingsSubtitle
            trailingIcon: "chevron_right"
            onClicked: page.nav.push(ScreensKorvel.transcriptionSettings)
        }
        ListTileKorvel {
            objectName: "settingsApiKeysTile"
            Layout.fillWidth: true
            enabled: controller.signedIn
            leadingIcon: "vpn_key"
            text: page.texts.apiKeys
            subtitle: page.texts.apiKeysSubtitle
            trailingIcon: "chevron_right"
            onClicked: page.nav.push(ScreensKorvel.apiKeys)
        }

        DividerKorvel {
            Layout.fillWidth: true
        }
        SectionHeaderKorvel {
            Layout.fillWidth: true
            title: page.texts.storage
        }
        ListTileKorvel {
            objectName: "settingsLocalStorageTile"
            Layout.fillWidth: true
            leadingIcon: "storage"
            text: page.texts.localStorage
            subtitle: page.texts.localStorageSubtitle
            trailingIcon: "chevron_right"
        }
        // Always on while signed in: the switch changes nothing.
        SwitchRowKorvel {
            objectName: "settingsCloudSyncTile"
            switchObjectName: "settingsCloudSyncSwitch"
            Layout.fillWidth: true
            leadingIcon: "cloud_queue"
            text: page.texts.cloudSync
            subtitle: controller.signedIn ? page.texts.cloudSyncEnabled : page.texts.cloudSyncSignedOut
            trailingIcon: controller.signedIn ? "" : "chevron_right"
            interactive: !controller.signedIn
            switchVisible: controller.signedIn
            on: true
            onClicked: {
                if (!controller.signedIn)
                    controller.showSignInRequired();
            }
        }

        DividerKorvel {
            Layout.fillWidth: true
        }
        SectionHeaderKorvel {
            Layout.fillWidth: true
            title: page.texts.appearance
        }
        ListTileKorvel {
            objectName: "settingsThemeTile"
            Layout.fillWidth: true
            leadingIcon: "palette"
            text: page.texts.theme
            subtitle: page.texts.themeSubtitle
            trailingIcon: "chevron_right"
            onClicked: themeDialog.open()
        }

        DividerKorvel {
            Layout.fillWidth: true
        }
        SectionHeaderKorvel {
            Layout.fillWidth: true
            title: page.texts.about
        }
        ListTileKorvel {
            objectName: "settingsAboutTile"
            Layout.fillWidth: true
            leadingIcon: "info_outline"
            text: page.texts.aboutApp
            subtitle: page.texts.version
            onClicked: aboutDialog.open()
        }
        ListTileKorvel {
            objectName: "settingsPrivacyTile"
            Layout.fillWidth: true
            leadingIcon: "security"
            text: page.texts.privacyPolicy
            onClicked: controller.openPrivacyPolicy()
        }
        ListTileKorvel {
            objectName: "settingsTermsTile"
            Layout.fillWidth: true
            leadingIcon: "description"
            text: page.texts.termsOfService
            onClicked: controller.openTermsOfService()
        }
        ListTileKorvel {
            objectName: "settingsHelpTile"
            Layout.fillWidth: true
            leadingIcon: "help_outline"
            text: page.texts.helpSupport
            onClicked: controller.openHelp()
        }
        DividerKorvel {
            visible: controller.signedIn
            Layout.fillWidth: true
        }
        ListTileKorvel {
            objectName: "settingsSignOutTile"
            visible: controller.signedIn
            Layout.fillWidth: true
            leadingIcon: "exit_to_app"
            iconColor: ThemeKorvel.colors.error
            titleColor: ThemeKorvel.colors.error
            text: page.texts.signOut
            onClicked: signOutDialog.open()
        }
    }

    DialogKorvel {
        id: themeDialog
        objectName: "themeDialog"
        title: page.texts.theme
        ColumnLayout {
            spacing: 0
            Repeater {
                model: [page.texts.themeSystem, page.texts.themeLight, page.texts.themeDark]
                RadioButton {
                    id: themeChoice
                    required property int index
                    required property string modelData
                    objectName: "themeOption" + themeChoice.index
                    text: themeChoice.modelData
                    // Nothing is stored: the application follows the system's appearance.
                    checkable: false
                    checked: themeChoice.index === 0
                    onClicked: themeDialog.close()
                }
            }
        }
    }

    DialogKorvel {
        id: upgradeDialog
        objectName: "upgradeDialog"
        title: page.texts.upgradePlan
        ColumnLayout {
            spacing: 12
            Repeater {
                model: controller.planOptions
                PlanOptionKorvel {
                    id: planChoice
                    required property planOption modelData
                    objectName: "planOption" + planChoice.modelData.name
                    Layout.fillWidth: true
                    Layout.minimumWidth: 320
                    plan: planChoice.modelData
                    recommendedText: page.texts.recommended
                    onClicked: upgradeDialog.close()
                }
            }
        }
        footer: DialogActionsKorvel {
            ButtonKorvel {
                objectName: "upgradeCancelButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.cancel
                onClicked: upgradeDialog.close()
            }
        }
    }

    DialogKorvel {
        id: aboutDialog
        objectName: "aboutDialog"
        spokenName: page.texts.aboutApp
        // The licenses open over it, modal themselves: the window's overlay hands the
        // wheel only to the topmost modal popup, so the about dialog stops being one
        // while they lie over it (still dimmed, closed only by its own buttons).
        modal: !licensesDialog.visible
        dim: true
        closePolicy: licensesDialog.visible ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        ColumnLayout {
            spacing: 16
            RowLayout {
                spacing: 24
                IconKorvel {
                    name: "graphic_eq"
                    size: 48
                    color: ThemeKorvel.colors.primary
                }
                ColumnLayout {
                    spacing: 4
                    TextKorvel {
                        text: page.texts.appName
                        textStyle: ThemeKorvel.text.headlineSmall
                        Accessible.role: Accessible.Heading
                    }
                    TextKorvel {
                        text: page.texts.versionNumber
                        textStyle: ThemeKorvel.text.bodyMedium
                        color: ThemeKorvel.colors.onSurfaceVariant
                    }
                }
            }
            TextKorvel {
                Layout.maximumWidth: 400
                text: page.texts.aboutBody
                textStyle: ThemeKorvel.text.bodyMedium
                wrapMode: Text.Wrap
            }
        }
        footer: DialogActionsKorvel {
            ButtonKorvel {
                objectName: "aboutLicensesButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.viewLicenses
                onClicked: licensesDialog.open()
            }
            ButtonKorvel {
                objectName: "aboutCloseButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.close
                onClicked: aboutDialog.close()
            }
        }
    }

    LicensesDialogKorvel {
        id: licensesDialog
        objectName: "licensesDialog"
    }

    DialogKorvel {
        id: signOutDialog
        objectName: "signOutDialog"
        title: page.texts.signOut
        DialogTextKorvel {
            text: page.texts.signOutQuestion
        }
        footer: DialogActionsKorvel {
            ButtonKorvel {
                objectName: "signOutCancelButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.cancel
                onClicked: signOutDialog.close()
            }
            ButtonKorvel {
                objectName: "signOutConfirmButton"
                variant: ButtonVariantKorvel.Filled
                text: page.texts.signOut
                onClicked: {
                    signOutDialog.close();
                    controller.signOut();
                    page.nav.close();
                }
            }
        }
    }
}
