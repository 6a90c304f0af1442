import Tovra

// Stand-in until the screen is built.
ScaffoldPageKorvel {
    objectName: "forgotPasswordScreen"
    screenKey: "forgotPassword"
}
