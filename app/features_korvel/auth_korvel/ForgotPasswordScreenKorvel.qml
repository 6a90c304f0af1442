import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// Asks the web service to e-mail a password-reset link; after a successful request the
// confirmation takes the form's place for the rest of the page's life.
PageFrameKorvel {
    id: page
    objectName: "forgotPasswordScreen"

    ForgotPasswordControllerKorvel {
        id: controller
    }
    readonly property forgotPasswordTexts texts: controller.texts
    StackView.onRemoved: controller.pageClosed()

    function submit() {
        controller.submit(emailField.text);
    }

    barTitle: page.texts.title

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

            AuthHeadingKorvel {
                Layout.topMargin: 32
                Layout.bottomMargin: 48
                iconName: "lock_outline"
                heading: page.texts.title
                subheading: page.texts.subheading
            }

            ErrorBannerKorvel {
                id: banner
                objectName: "forgotPasswordErrorBanner"
                Layout.bottomMargin: 24
                Layout.fillWidth: true
                message: controller.errorMessage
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
            ButtonKorvel {
                objectName: "forgotPasswordSubmitButton"
                Layout.topMargin: 24
                Layout.fillWidth: true
                variant: ButtonVariantKorvel.Filled
                verticalPadding: 16
                text: page.texts.submit
                busy: controller.busy
                onClicked: page.submit()
            }
            Row {
                Layout.bottomMargin: 48
                Layout.topMargin: 24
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
                    onClicked: page.nav.close()
                }
            }
        }

        ColumnLayout {
            objectName: "forgotPasswordSent"
            visible: controller.emailSent
            Layout.fillWidth: true
            spacing: 0

            AuthHeadingKorvel {
                Layout.topMargin: 48
                iconName: "drafts"
                iconSize: 80
                iconGap: 24
                heading: page.texts.sentHeading
                subheadingGap: 16
                subheading: controller.sentMessage
                subheadingName: "forgotPasswordSentMessage"
            }
            TextKorvel {
                Layout.topMargin: 8
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.spamNote
                textStyle: ThemeKorvel.text.bodyMedium
                color: ThemeKorvel.colors.onSurfaceVariant
            }
            ButtonKorvel {
                objectName: "returnToSignInButton"
                Layout.bottomMargin: 48
                Layout.topMargin: 32
                Layout.fillWidth: true
                variant: ButtonVariantKorvel.Filled
                verticalPadding: 16
                text: page.texts.returnToSignIn
                onClicked: page.nav.close()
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
