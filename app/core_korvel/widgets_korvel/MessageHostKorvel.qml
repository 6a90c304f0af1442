import QtQuick
import QtQuick.Layouts
import Tovra

// Shows the current transient message at the bottom of the window. Lives in the root
// view, above the navigator, so that a message outlives the page that sent it.
Item {
    id: host
    z: 1000

    Rectangle {
        id: bar
        objectName: "messageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        y: host.height - height * reveal
        visible: MessengerKorvel.showing || reveal > 0
        property real reveal: MessengerKorvel.showing ? 1 : 0
        Behavior on reveal  {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }

        implicitHeight: Math.max(48, layout.implicitHeight + 28)
        // The sender says what a message reports; its colours come from the theme.
        color: MessengerKorvel.kind === MessageKindKorvel.Success ? ThemeKorvel.fixed.green : MessengerKorvel.kind === MessageKindKorvel.Failure ? ThemeKorvel.fixed.red : ThemeKorvel.colors.inverseSurface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: MessengerKorvel.text

        RowLayout {
            id: layout
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8
            ProgressRingKorvel {
                objectName: "messageProgressRing"
                visible: MessengerKorvel.kind === MessageKindKorvel.Progress
                Layout.rightMargin: 4
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                strokeWidth: 2
                color: ThemeKorvel.colors.inversePrimary
            }
            TextKorvel {
                objectName: "messageText"
                Layout.fillWidth: true
                text: MessengerKorvel.text
                wrapMode: Text.Wrap
                // The theme's text colour only where it reads on the message's own colour.
                color: ThemeKorvel.legibleText(ThemeKorvel.colors.inverseOnSurface, bar.color)
            }
            ButtonKorvel {
                objectName: "messageAction"
                visible: MessengerKorvel.actionLabel !== ""
                variant: ButtonVariantKorvel.Text
                text: MessengerKorvel.actionLabel
                contentColor: ThemeKorvel.colors.inversePrimary
                onClicked: MessengerKorvel.triggerAction()
            }
        }
    }

    // The queue belongs to the window it is shown in.
    Component.onDestruction: MessengerKorvel.clearAll()
}
