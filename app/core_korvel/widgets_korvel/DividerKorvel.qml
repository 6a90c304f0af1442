import QtQuick
import Tovra

// A thin horizontal line with room above and below it.
Item {
    implicitWidth: 100
    implicitHeight: 16
    Accessible.ignored: true
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: ThemeKorvel.colors.outlineVariant
    }
}
