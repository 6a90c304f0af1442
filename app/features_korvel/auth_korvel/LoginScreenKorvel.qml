import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// Sign-in with e-mail and password; closes itself once signed in. "Sign Up" puts the
// registration screen in its place.
Page {
    id: page
    objectName: "loginScreen"

    LoginScreenControllerKorvel {
        id: controller
        onFinished: nav.close()
    }
    NavigatorKorvel {
        id: nav
        page: page
    }
    readonly property loginTextsKorvel texts: controller.texts

    function submit() {
        controller.submit(emailField.text, passwordField.text);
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

        Item {
            Layout.preferredHeight: 32
        }
        IconKorvel {
            Layout.alignment: Qt.AlignHCenter
            name: "graphic_eq"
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
            text: page.texts.heading
            textStyle: ThemeKorvel.text.headlineMedium
            font.weight: Font.Bold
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
            objectName: "loginErrorBanner"
            Layout.fillWidth: true
            message: controller.errorText
        }
        Item {
            visible: banner.visible
            Layout.preferredHeight: 24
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
        Item {
            Layout.preferredHeight: 16
        }
        TextFieldKorvel {
            id: passwordField
            objectName: "loginPasswordField"
            Layout.fillWidth: true
            label: page.texts.passwordLabel
            hint: page.texts.passwordHint
            leadingIcon: "lock_outline"
            obscured: controller.obscurePassword
            trailingIcon: controller.obscurePassword ? "visibility_off" : "visibility"
            trailingTooltip: controller.obscurePassword ? page.texts.showPassword : page.texts.hidePassword
            errorText: controller.passwordError
            onTrailingClicked: controller.toggleObscurePassword()
            onAccepted: page.submit()
        }
        Item {
            Layout.preferredHeight: 8
        }
        ButtonKorvel {
            objectName: "forgotPasswordButton"
            Layout.alignment: Qt.AlignRight
            variant: ButtonVariantKorvel.Text
            text: page.texts.forgotPassword
            onClicked: nav.push(ScreensKorvel.forgotPassword)
        }
        Item {
            Layout.preferredHeight: 24
        }
        ButtonKorvel {
            objectName: "loginSubmitButton"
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
                text: page.texts.noAccount
                textStyle: ThemeKorvel.text.bodyMedium
            }
            ButtonKorvel {
                objectName: "signUpButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.signUp
                onClicked: {
                    controller.clearError();
                    nav.replace(ScreensKorvel.register);
                }
            }
        }
        Item {
            Layout.preferredHeight: 32
        }
        ButtonKorvel {
            objectName: "continueWithoutAccountButton"
            Layout.fillWidth: true
            variant: ButtonVariantKorvel.Outlined
            verticalPadding: 16
            text: page.texts.continueWithout
            onClicked: nav.close()
        }
        Item {
            Layout.preferredHeight: 16
        }
        TextKorvel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.texts.note
            textStyle: ThemeKorvel.text.bodySmall
            color: ThemeKorvel.colors.onSurfaceVariant
        }
    }
}
