import QtQuick
import Tovra

// What a page shows where its list has nothing yet: an icon, a line that says so and a
// hint under it, centred in the column's width.
Column {
    id: block
    property string iconName
    property int iconSize: 48
    property color iconColor: ThemeKorvel.colors.onSurfaceVariant
    property alias title: titleText.text
    property textStyleKorvel titleStyle: ThemeKorvel.text.bodyLarge
    property color titleColor: ThemeKorvel.colors.onSurfaceVariant
    property alias message: messageText.text
    property textStyleKorvel messageStyle: ThemeKorvel.text.bodyMedium
    property color messageColor: ThemeKorvel.colors.onSurfaceVariant
    // The space above the title and above the message.
    property real titleGap: 12
    property real messageGap: 4

    spacing: 0

    IconKorvel {
        anchors.horizontalCenter: parent.horizontalCenter
        name: block.iconName
        size: block.iconSize
        color: block.iconColor
    }
    TextKorvel {
        id: titleText
        width: parent.width
        topPadding: block.titleGap
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: block.titleStyle
        color: block.titleColor
    }
    TextKorvel {
        id: messageText
        width: parent.width
        topPadding: block.messageGap
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: block.messageStyle
        color: block.messageColor
    }
}
