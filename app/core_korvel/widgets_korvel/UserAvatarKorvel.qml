import QtQuick
import Tovra

// The avatar button: a sign-in icon button while nobody is signed in (disabled without
// a tap action), the user's picture or initials in a circle of diameter sizeKorvel once
// signed in. A tappable avatar sends tapKorvel when tapped; one that is not shows the
// sign-in button disabled and leaves the circle to picture the user.
Item {
    id: root
    property real sizeKorvel: 40
    property bool tappableKorvel: false
    signal tapKorvel
    readonly property alias controller: avatar

    UserAvatarControllerKorvel {
        id: avatar
    }

    implicitWidth: avatar.signedIn ? sizeKorvel : signInButton.implicitWidth
    implicitHeight: avatar.signedIn ? sizeKorvel : signInButton.implicitHeight
    width: implicitWidth
    height: implicitHeight

    IconButtonKorvel {
        id: signInButton
        objectName: "avatarSignInButton"
        anchors.centerIn: parent
        visible: !avatar.signedIn
        iconName: "login"
        tooltip: avatar.signInTooltip
        enabled: root.tappableKorvel
        onClicked: root.tapKorvel()
    }

    ButtonBaseKorvel {
        id: circle
        focusRingRadius: width / 2
        focusPolicy: root.tappableKorvel ? Qt.StrongFocus : Qt.NoFocus
        objectName: "avatarCircle"
        anchors.centerIn: parent
        visible: avatar.signedIn
        width: root.sizeKorvel
        height: root.sizeKorvel
        // Not tappable, the circle only pictures the user named beside it.
        Accessible.ignored: !root.tappableKorvel
        Accessible.role: Accessible.Button
        Accessible.name: avatar.accessibleName
        onClicked: {
            if (root.tappableKorvel)
                root.tapKorvel();
        }
        readonly property bool pictureShown: avatar.hasPicture && picture.status === CircleImageKorvel.Ready

        background: Rectangle {
            radius: width / 2
            color: ThemeKorvel.colors.primaryContainer
            visible: !circle.pictureShown
        }
        contentItem: Item {
            TextKorvel {
                objectName: "avatarInitials"
                anchors.centerIn: parent
                visible: !circle.pictureShown
                text: avatar.initials
                textStyle: ThemeKorvel.text.titleMedium
                font.weight: Font.Bold
                color: ThemeKorvel.colors.onPrimaryContainer
                Accessible.ignored: true
            }
        }
        // Over the initials' circle; it replaces them once it has loaded.
        CircleImageKorvel {
            id: picture
            objectName: "avatarPicture"
            anchors.fill: parent
            source: avatar.pictureUrl
            visible: avatar.hasPicture
        }
    }
}
