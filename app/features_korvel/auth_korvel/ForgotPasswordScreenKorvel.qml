import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// Asks the web service to e-mail a password-reset link; after a successful request the
// confirmation takes the form's place for the rest of the page's life.
Page {
    id: page
    objectName: "forgotPasswordScreen"

    ForgotPasswordControllerKorvel {
        id: controller
    }
    NavigatorKorvel {
        id: nav
        page: page
    }
    readonly property forgotPasswordTexts texts: controller.texts
    StackView.onRemoved: controller.pageClosed()

    function submit() {
        controller.submit(emailField.text);
    }

    background: Rectangle {
        color: ThemeKorvel.colors.surface
    }
    header: AppBarKorvel {
        title: page.texts.title
        showBack: true
        onBackClicked: nav.close()
    }

    ScrollPageKorvel {
        id: scroll
        anchors.fill: parent
        margin: 24

        ColumnLayout {
            id: form
            objectName: "forgotPasswordForm"
            visible: !controller.emailSent
            Layout.fillWidth: true
            spacing: 0

            Item {
                Layout.preferredHeight: 32
            }
            IconKorvel {
                Layout.alignment: Qt.AlignHCenter
                name: "lock_outline"
                size: 64
                color: ThemeKorvel.colors.primary
            }
            Item {
                Layout.preferredHeight: 16
            }
            TextKorvel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.title
                textStyle: ThemeKorvel.text.headlineMedium
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            Item {
                Layout.preferredHeight: 8
            }
            TextKorvel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.subheading
                textStyle: ThemeKorvel.text.bodyLarge
                color: ThemeKorvel.colors.onSurfaceVariant
            }
            Item {
                Layout.preferredHeight: 48
            }

            ErrorBannerKorvel {
                id: banner
                objectName: "forgotPasswordErrorBanner"
                Layout.fillWidth: true
                message: controller.errorMessage
            }
            Item {
                visible: banner.visible
                Layout.preferredHeight: 24
            }

            TextFieldKorvel {
                id: emailField
                objectName: "forgotPasswordEmailField"
                Layout.fillWidth: true
                label: page.texts.emailLabel
                hint: page.texts.emailHint
                leadingIcon: "mail_outline"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                errorText: controller.emailError
                onAccepted: page.submit()
            }
            Item {
                Layout.preferredHeight: 24
            }
            ButtonKorvel {
                objectName: "forgotPasswordSubmitButton"
                Layout.fillWidth: true
                variant: ButtonVariantKorvel.Filled
                verticalPadding: 16
                text: page.texts.submit
                busy: controller.busy
                onClicked: page.submit()
            }
            Item {
                Layout.preferredHeight: 24
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                TextKorvel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.texts.remember
                    textStyle: ThemeKorvel.text.bodyMedium
                }
                ButtonKorvel {
                    objectName: "forgotPasswordSignInButton"
                    variant: ButtonVariantKorvel.Text
                    text: page.texts.signIn
                    onClicked: nav.close()
                }
            }
            Item {
                Layout.preferredHeight: 48
            }
        }

        ColumnLayout {
            objectName: "forgotPasswordSent"
            visible: controller.emailSent
            Layout.fillWidth: true
            spacing: 0

            Item {
                Layout.preferredHeight: 48
            }
            IconKorvel {
                Layout.alignment: Qt.AlignHCenter
                name: "drafts"
                size: 80
                color: ThemeKorvel.colors.primary
            }
            Item {
                Layout.preferredHeight: 24
            }
            TextKorvel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.sentHeading
                textStyle: ThemeKorvel.text.headlineMedium
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            Item {
                Layout.preferredHeight: 16
            }
            TextKorvel {
                objectName: "forgotPasswordSentMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.sentMessage
                textStyle: ThemeKorvel.text.bodyLarge
                color: ThemeKorvel.colors.onSurfaceVariant
            }
            Item {
                Layout.preferredHeight: 8
            }
            TextKorvel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.spamNote
                textStyle: ThemeKorvel.text.bodyMedium
                color: ThemeKorvel.colors.onSurfaceVariant
            }
            Item {
                Layout.preferredHeight: 32
            }
            ButtonKorvel {
                objectName: "returnToSignInButton"
                Layout.fillWidth: true
                variant: ButtonVariantKorvel.Filled
                verticalPadding: 16
                text: page.texts.returnToSignIn
                onClicked: nav.close()
            }
            Item {
                Layout.preferredHeight: 48
            }
        }

        // Decorative: fixed warm colours on both themes, chosen for contrast
        // against each other rather than against the page.
        Rectangle {
            objectName: "forgotPasswordQuotation"
            Layout.fillWidth: true
            implicitHeight: quote.implicitHeight + 32
            radius: 12
            color: "#FEF3C7"
            border.width: 2
            border.color: "#FBBF24"
            ColumnLayout {
                id: quote
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 4
                TextKorvel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.texts.quotation
                    textStyle: ThemeKorvel.text.bodyMedium
                    font.italic: true
                    color: "#78350F"
                }
                TextKorvel {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: page.texts.quotationSource
                    textStyle: ThemeKorvel.text.bodySmall
                    font.weight: Font.DemiBold
                    color: "#78350F"
                }
            }
        }
    }
}
