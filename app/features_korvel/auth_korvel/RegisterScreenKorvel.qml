pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// Registration with an optional name, e-mail and a password typed twice; closes itself
// once the new user is signed in. "Sign In" puts the sign-in screen in its place.
PageFrameKorvel {
    id: page
    objectName: "registerScreen"

    RegisterScreenControllerKorvel {
        id: controller
        onFinished: page.nav.close()
    }
    readonly property registerTextsKorvel texts: controller.texts

    function submit() {
        controller.submit(nameField.text, emailField.text, passwordField.text, confirmField.text);
    }

    // One line of the free tier's features: its icon and its words.
    component FeatureRow: RowLayout {
        id: feature
        required property string icon
        required property string text
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 12
        IconKorvel {
            Layout.alignment: Qt.AlignTop
            name: feature.icon
            size: 20
            color: ThemeKorvel.colors.onSurfaceVariant
        }
        TextKorvel {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            wrapMode: Text.Wrap
            text: feature.text
            textStyle: ThemeKorvel.text.bodyMedium
        }
    }

    barTitle: page.texts.title

    ScrollPageKorvel {
        id: scroll
        anchors.fill: parent
        margin: 24

        AuthHeadingKorvel {
            Layout.topMargin: 16
            Layout.bottomMargin: 32
            heading: page.texts.heading
            subheading: page.texts.subheading
        }

        ErrorBannerKorvel {
            id: banner
            objectName: "registerErrorBanner"
            Layout.bottomMargin: 24
            Layout.fillWidth: true
            message: controller.errorText
        }

        TextFieldKorvel {
            id: nameField
            objectName: "registerNameField"
            Layout.fillWidth: true
            label: page.texts.nameLabel
            hint: page.texts.nameHint
            leadingIcon: "person_outline"
            inputMethodHints: Qt.ImhPreferUppercase
            onAccepted: emailField.forceActiveFocus()
        }
        TextFieldKorvel {
            id: emailField
            objectName: "registerEmailField"
            Layout.topMargin: 16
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
            objectName: "registerPasswordField"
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
            onAccepted: confirmField.forceActiveFocus()
        }
        PasswordFieldKorvel {
            id: confirmField
            objectName: "registerConfirmField"
            Layout.topMargin: 16
            Layout.fillWidth: true
            label: page.texts.confirmLabel
            hint: page.texts.confirmHint
            leadingIcon: "lock_outline"
            hidden: controller.obscureConfirmPassword
            showTooltip: page.texts.showConfirmPassword
            hideTooltip: page.texts.hideConfirmPassword
            errorText: controller.confirmError
            onToggleRequested: controller.toggleObscureConfirmPassword()
            onAccepted: page.submit()
        }
        ButtonKorvel {
            objectName: "registerSubmitButton"
            Layout.topMargin: 32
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
                text: page.texts.haveAccount
                textStyle: ThemeKorvel.text.bodyMedium
            }
            ButtonKorvel {
                objectName: "signInButton"
                variant: ButtonVariantKorvel.Text
                text: page.texts.signIn
                onClicked: {
                    controller.clearError();
                    page.nav.replace(ScreensKorvel.login);
                }
            }
        }

        Rectangle {
            objectName: "freeTierCard"
            Layout.topMargin: 24
            Layout.fillWidth: true
            implicitHeight: tier.implicitHeight + 32
            radius: 12
            color: ThemeKorvel.withAlpha(ThemeKorvel.colors.primaryContainer, 0.3)

            ColumnLayout {
                id: tier
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0
                RowLayout {
                    Layout.bottomMargin: 12
                    spacing: 12
                    IconKorvel {
                        name: "workspace_premium"
                        color: ThemeKorvel.colors.primary
                    }
                    TextKorvel {
                        text: page.texts.freeTierTitle
                        textStyle: ThemeKorvel.text.titleMedium
                        font.weight: Font.Bold
                    }
                }
                FeatureRow {
                    icon: "cloud_upload"
                    text: page.texts.featureMinutes
                }
                FeatureRow {
                    icon: "storage"
                    text: page.texts.featureStorage
                }
                FeatureRow {
                    icon: "computer"
                    text: page.texts.featureLocal
                }
                FeatureRow {
                    icon: "sync"
                    text: page.texts.featureSync
                }
            }
        }
    }
}
