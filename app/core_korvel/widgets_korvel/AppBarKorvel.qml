import QtQuick
import QtQuick.Layouts
import Tovra

// The top app bar: flat, its title at the start.
Rectangle {
    id: bar
    property string title
    default property alias actions: actionRow.data
    property alias leading: leadingSlot.data
    implicitHeight: 64
    color: ThemeKorvel.colors.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: leadingSlot.children.length > 0 ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4
        Item {
            id: leadingSlot
            visible: children.length > 0
            Layout.preferredWidth: visible ? 48 : 0
            Layout.preferredHeight: 48
        }
        Text {
            objectName: "appBarTitle"
            text: bar.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: ThemeKorvel.colors.onSurface
            font.family: ThemeKorvel.text.titleLarge.family
            font.pixelSize: ThemeKorvel.text.titleLarge.size
            font.weight: ThemeKorvel.text.titleLarge.weight
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Row {
            id: actionRow
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
