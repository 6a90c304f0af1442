import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// Sign-in with e-mail and password; closes itself once signed in. "Sign Up" puts the
// registration screen in its place.
PageFrameKorvel {
    id: page
    objectName: "loginScreen"

    LoginScreenControllerKorvel {
        id: controller
        onFinished: page.nav.close()
    }
    readonly property loginTextsKorvel texts: controller.texts

    function submit() {
        controller.submit(emailField.text, passwordField.text);
    }

    barTitle: page.texts.title

    ScrollPageKorvel {
        id: scroll
        anchors.fill: parent
        margin: 24

        AuthHeadingKorvel {
            Layout.topMargin: 32
            Layout.bottomMargin: 48
            iconName: "graphic_eq"
            heading: page.texts.heading
            subheading: page.texts.subheading
        }

        ErrorBannerKorvel {
            id: banner
            objectName: "loginErrorBanner"
            Layout.bottomMargin: 24
            Layout.fillWidth: true
            message: controller.errorText
        }

        TextFieldKorvel {
            id: emailField
            objectName: "loginEmailField"
            Layout.fillWidth: true
            label: page.texts.emailLabel
            hint: page.texts.emailHint
            leadingIcon: "mail_outline"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            errorText: controller.emailError
            onAccepted: passwordField.forceActiveFocus()
        }
        PasswordFieldKorvel {
            id: passwordField
            objectName: "loginPasswordField"
            Layout.topMargin: 16
            Layout.fillWidth: true
            label: page.texts.passwordLabel
            hint: page.texts.passwordHint
            leadingIcon: "lock_outline"
            hidden: controller.obscurePassword
            showTooltip: page.texts.showPassword
            hideTooltip: page.texts.hidePassword
            errorText: controller.passwordError
            onToggleRequested: controller.toggleObscurePassword()
            onAccepted: page.submit()
        }
        ButtonKorvel {
            objectName: "forgotPasswordButton"
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight
            variant: ButtonVariantKorvel.Text
            text: page.texts.forgotPassword
            onClicked: page.nav.push(ScreensKorvel.forgotPassword)
        }
        ButtonKorvel {
            objectName: "loginSubmitButton"
            Layout.topMargin: 24
            Layout.fillWidth: true
            variant: ButtonVariantKorvel.Filled
            verticalPadding: 16
            text: page.texts.submit
            busy: controller.busy
            onClicked: page.submit()
        }
        Row {
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            TextKorvel {
                anchors.verticalCenter: parent.verticalCenter
                text: page.texts.noAccount
                textStyle: ThemeKorvel.text.bodyMedium
            }
            ButtonKorvel {
                objectName: "signUpButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.signUp
                onClicked: {
                    controller.clearError();
                    page.nav.replace(ScreensKorvel.register);
                }
            }
        }
        ButtonKorvel {
            objectName: "continueWithoutAccountButton"
            Layout.topMargin: 32
            Layout.fillWidth: true
            variant: ButtonVariantKorvel.Outlined
            verticalPadding: 16
            text: page.texts.continueWithout
            onClicked: page.nav.close()
        }
        TextKorvel {
            Layout.topMargin: 16
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.texts.note
            textStyle: ThemeKorvel.text.bodySmall
            color: ThemeKorvel.colors.onSurfaceVariant
        }
    }
}
