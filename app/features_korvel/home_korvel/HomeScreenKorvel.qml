import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The start page: the new-note card, the recent-notes header with its empty state, and
// the app bar with the settings button and the avatar (sign-in or the account sheet).
PageFrameKorvel {
    id: page
    objectName: "homeScreen"

    HomeScreenControllerKorvel {
        id: controller
        onLoginRequested: page.nav.push(ScreensKorvel.login)
        onAccountSheetRequested: sheet.open()
    }
    readonly property homeTextsKorvel texts: controller.texts

    barTitle: page.texts.title
    showBack: false
    barActions: [
        IconButtonKorvel {
            objectName: "homeSettingsButton"
            iconName: "settings"
            iconColor: ThemeKorvel.colors.onSurfaceVariant
            accessibleName: page.texts.settingsButton
            onClicked: page.nav.push(ScreensKorvel.settings)
        },
        Item {
            width: avatar.width
            height: 48
            UserAvatarKorvel {
                id: avatar
                objectName: "homeAvatar"
                anchors.verticalCenter: parent.verticalCenter
                sizeKorvel: 40
                tappableKorvel: true
                onTapKorvel: controller.showUserMenu()
            }
        },
        Item {
            width: 8
            height: 1
        }
    ]

    ProgressRingKorvel {
        objectName: "homeLoading"
        anchors.centerIn: parent
        visible: controller.loading
        width: 36
        height: 36
        strokeWidth: 4
        color: ThemeKorvel.colors.primary
    }

    Flickable {
        id: body
        objectName: "homeBody"
        anchors.fill: parent
        visible: !controller.loading
        clip: true
        // Always draggable, even when everything fits.
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        contentWidth: width
        contentHeight: content.height

        Column {
            id: content
            width: body.width

            Item {
                width: content.width
                height: newNote.height + 40

                BoxShadowKorvel {
                    x: newNote.x - extent
                    y: newNote.y - extent
                    width: newNote.width + 2 * extent
                    height: newNote.height + 2 * extent
                    radius: 20
                    blurRadius: 20
                    offsetY: 8
                    color: ThemeKorvel.withAlpha(ThemeKorvel.colors.primary, 0.3)
                }
                GradientBoxKorvel {
                    id: newNote
                    objectName: "newNoteBox"
                    x: 20
                    y: 20
                    width: parent.width - 40
                    height: noteRow.implicitHeight + 64
                    radius: 20
                    startColor: ThemeKorvel.colors.primary
                    endColor: ThemeKorvel.colors.secondary

                    ButtonBaseKorvel {
                        id: newNoteButton
                        focusRingRadius: 20
                        objectName: "newNoteCard"
                        anchors.fill: parent
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: page.texts.newNote
                        onClicked: page.nav.push(ScreensKorvel.recording)
                        background: Rectangle {
                            radius: 20
                            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onPrimary, newNoteButton.pressed ? 0.16 : newNoteButton.hoverShown ? 0.08 : 0)
                        }
                    }

                    RowLayout {
                        id: noteRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 24
                        anchors.rightMargin: 24
                        spacing: 0
                        Rectangle {
                            Layout.preferredWidth: 56
                            Layout.preferredHeight: 56
                            radius: 16
                            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onPrimary, 0.2)
                            IconKorvel {
                                anchors.centerIn: parent
                                name: "mic"
                                size: 32
                                color: ThemeKorvel.colors.onPrimary
                            }
                        }
                        ColumnLayout {
                            Layout.leftMargin: 20
                            Layout.fillWidth: true
                            spacing: 0
                            TextKorvel {
                                Layout.fillWidth: true
                                text: page.texts.newNote
                                textStyle: ThemeKorvel.text.headlineSmall
                                font.weight: Font.Bold
                                color: ThemeKorvel.colors.onPrimary
                            }
                            TextKorvel {
                                Layout.topMargin: 4
                                Layout.fillWidth: true
                                text: page.texts.newNoteSubtitle
                                textStyle: ThemeKorvel.text.bodyMedium
                                color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onPrimary, 0.9)
                            }
                        }
                        IconKorvel {
                            name: "arrow_forward_ios"
                            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.onPrimary, 0.7)
                        }
                    }
                }
            }

            Item {
                id: header
                width: content.width
                height: viewAll.implicitHeight
                TextKorvel {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.texts.recentNotes
                    textStyle: ThemeKorvel.text.titleMedium
                    font.weight: Font.Bold
                }
                ButtonKorvel {
                    id: viewAll
                    objectName: "viewAllButton"
                    x: parent.width - 20 - width
                    variant: ButtonVariantKorvel.Text
                    text: page.texts.viewAll
                    onClicked: page.nav.push(ScreensKorvel.transcriptList)
                }
            }

            Item {
                objectName: "homeEmptyState"
                width: content.width
                // The rest of the visible height, never less than the content itself.
                height: Math.max(emptyColumn.implicitHeight + 64, body.height - newNote.height - 40 - header.height)
                EmptyStateKorvel {
                    id: emptyColumn
                    anchors.centerIn: parent
                    width: parent.width - 64
                    iconName: "notes"
                    iconColor: ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurfaceVariant, 0.4)
                    title: page.texts.noNotes
                    message: page.texts.noNotesHint
                    messageColor: ThemeKorvel.legibleText(ThemeKorvel.withAlpha(ThemeKorvel.colors.onSurfaceVariant, 0.7), ThemeKorvel.colors.surface)
                }
            }
        }
    }

    BottomSheetKorvel {
        id: sheet
        objectName: "accountSheet"
        accessibleName: page.texts.accountSheet
        endPadding: 8

        ListTileKorvel {
            objectName: "accountSheetHeader"
            width: parent.width
            interactive: false
            leadingIcon: "account_circle"
            text: controller.sheetTitle
            subtitle: controller.sheetSubtitle
        }
        DividerKorvel {
            width: parent.width
        }
        ListTileKorvel {
            objectName: "accountSheetSettings"
            width: parent.width
            leadingIcon: "settings"
            text: page.texts.settings
            onClicked: {
                sheet.close();
                page.nav.push(ScreensKorvel.settings);
            }
        }
        ListTileKorvel {
            objectName: "accountSheetApiKeys"
            width: parent.width
            leadingIcon: "vpn_key"
            text: page.texts.apiKeys
            onClicked: {
                sheet.close();
                page.nav.push(ScreensKorvel.apiKeys);
            }
        }
        ListTileKorvel {
            objectName: "accountSheetBilling"
            width: parent.width
            leadingIcon: "payment"
            text: page.texts.billing
            onClicked: {
                sheet.close();
                page.nav.push(ScreensKorvel.billing);
            }
        }
        DividerKorvel {
            width: parent.width
        }
        ListTileKorvel {
            objectName: "accountSheetSignOut"
            width: parent.width
            leadingIcon: "logout"
            iconColor: ThemeKorvel.colors.error
            titleColor: ThemeKorvel.colors.error
            text: page.texts.signOut
            onClicked: {
                sheet.close();
                controller.signOut();
            }
        }
    }
}
