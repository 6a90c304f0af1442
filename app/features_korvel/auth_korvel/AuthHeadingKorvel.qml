import QtQuick
import QtQuick.Layouts
import Tovra

// The block at the top of the sign-in, registration and password-reset pages: an
// optional icon, the heading and the words under it, centred.
ColumnLayout {
    id: block
    property string iconName
    property int iconSize: 64
    property alias heading: headingText.text
    property alias subheading: subheadingText.text
    property alias subheadingName: subheadingText.objectName
    property textStyleKorvel subheadingStyle: ThemeKorvel.text.bodyLarge
    // The space under the icon and above the words under the heading.
    property real iconGap: 16
    property real subheadingGap: 8

    Layout.fillWidth: true
    spacing: 0

    IconKorvel {
        visible: block.iconName !== ""
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: block.iconGap
        name: block.iconName
        size: block.iconSize
        color: ThemeKorvel.colors.primary
    }
    TextKorvel {
        id: headingText
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: ThemeKorvel.text.headlineMedium
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
    }
    TextKorvel {
        id: subheadingText
        Layout.fillWidth: true
        Layout.topMargin: block.subheadingGap
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: block.subheadingStyle
        color: ThemeKorvel.colors.onSurfaceVariant
    }
}
