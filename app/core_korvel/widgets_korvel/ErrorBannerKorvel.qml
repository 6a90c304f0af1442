import QtQuick
import Tovra

// A failure shown above a form: the error icon and the message on the error container.
// Takes no space while there is no message.
Rectangle {
    id: banner
    property string message

    visible: message !== ""
    radius: 8
    color: ThemeKorvel.colors.errorContainer
    implicitWidth: 320
    implicitHeight: visible ? Math.max(icon.height, messageText.implicitHeight) + 24 : 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    IconKorvel {
        id: icon
        x: 12
        y: (banner.height - height) / 2
        name: "error_outline"
        color: ThemeKorvel.colors.error
    }
    TextKorvel {
        id: messageText
        objectName: banner.objectName !== "" ? banner.objectName + "Text" : ""
        x: icon.x + icon.width + 12
        y: (banner.height - height) / 2
        width: banner.width - x - 12
        text: banner.message
        wrapMode: Text.Wrap
        textStyle: ThemeKorvel.text.bodyMedium
        color: ThemeKorvel.colors.onErrorContainer
    }
}
