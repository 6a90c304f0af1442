import QtQuick
import QtQuick.Templates as T
import Tovra

// The avatar button: a sign-in icon button while nobody is signed in (disabled without
// a tap action), the user's picture or initials in a circle of diameter sizeKorvel once
// signed in. tapActionKorvel, a function, runs on a tap.
Item {
    id: root
    property real sizeKorvel: 40
    property var tapActionKorvel: null
    readonly property alias model: avatarModel

    UserAvatarModelKorvel { id: avatarModel }

    implicitWidth: avatarModel.signedIn ? sizeKorvel : signInButton.implicitWidth
    implicitHeight: avatarModel.signedIn ? sizeKorvel : signInButton.implicitHeight
    width: implicitWidth
    height: implicitHeight

    IconButtonKorvel {
        id: signInButton
        objectName: "avatarSignInButton"
        anchors.centerIn: parent
        visible: !avatarModel.signedIn
        iconName: "login"
        tooltip: avatarModel.signInTooltip
        enabled: root.tapActionKorvel !== null
        // A function the caller hands in, or null: QML has no property type for a
        // function, so the call cannot be typed.
        onClicked: root.tapActionKorvel() // qmllint disable type
    }

    T.AbstractButton {
        id: circle
        objectName: "avatarCircle"
        anchors.centerIn: parent
        visible: avatarModel.signedIn
        width: root.sizeKorvel
        height: root.sizeKorvel
        // Without a tap action the circle only pictures the user named beside it.
        Accessible.ignored: root.tapActionKorvel === null
        Accessible.role: Accessible.Button
        Accessible.name: avatarModel.accessibleName
        onClicked: {
            if (root.tapActionKorvel !== null)
                root.tapActionKorvel() // qmllint disable type
        }
        readonly property bool pictureShown: avatarModel.hasPicture && picture.status === CircleImageKorvel.Ready

        background: Rectangle {
            radius: width / 2
            color: ThemeKorvel.colors.primaryContainer
            visible: !circle.pictureShown
        }
        // Made with the button: the ids inside are read by its own bindings.
        contentItem: Item { // qmllint disable deferred-property-id
            TextKorvel {
                objectName: "avatarInitials"
                anchors.centerIn: parent
                visible: !circle.pictureShown
                text: avatarModel.initials
                textStyle: ThemeKorvel.text.titleMedium
                font.weight: Font.Bold
                color: ThemeKorvel.colors.onPrimaryContainer
                Accessible.ignored: true
            }
            CircleImageKorvel {
                id: picture
                objectName: "avatarPicture"
                anchors.fill: parent
                source: avatarModel.pictureUrl
                visible: avatarModel.hasPicture
            }
        }
    }
}
