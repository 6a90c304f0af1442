import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra

// The top app bar: flat, an optional back button, its title at the start and the
// actions (the children) at the end.
Rectangle {
    id: bar
    property string title
    property bool showBack: false
    default property alias actions: actionRow.data
    property alias leading: leadingSlot.data

    signal backClicked

    // The page that shows the bar as its header; null anywhere else.
    readonly property T.Page hostPage: bar.parent as T.Page

    // The page is titled, and a screen reader names it, by the title its bar shows.
    Binding {
        target: bar.hostPage
        property: "title"
        value: bar.title
        when: bar.hostPage !== null
    }
    Binding {
        target: bar.hostPage !== null ? bar.hostPage.Accessible : null
        property: "name"
        value: bar.title
    }

    implicitHeight: 64
    color: ThemeKorvel.colors.surface

    // Escape leaves the page as its back button does, whatever that does on the page. A
    // sheet or dialog open over the page takes Escape first.
    Shortcut {
        sequence: "Escape"
        enabled: bar.showBack && bar.visible
        onActivated: bar.backClicked()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack || leadingSlot.children.length > 0 ? 4 : 16
        spacing: 4
        IconButtonKorvel {
            objectName: "appBarBack"
            visible: bar.showBack
            iconName: "arrow_back"
            iconColor: ThemeKorvel.colors.onSurface
            accessibleName: WidgetTextsKorvel.back
            onClicked: bar.backClicked()
        }
        Item {
            id: leadingSlot
            visible: children.length > 0
            Layout.preferredWidth: visible ? 48 : 0
            Layout.preferredHeight: 48
        }
        TextKorvel {
            objectName: "appBarTitle"
            text: bar.title
            textStyle: ThemeKorvel.text.titleLarge
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: bar.showBack || leadingSlot.visible ? 12 : 0
            Accessible.role: Accessible.Heading
        }
        Row {
            id: actionRow
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
