import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The body of a page that scrolls as one: its children stand in a column as wide as the
// page less margin on each side, margin below the top. The column scrolls vertically
// when it is taller than the page and stops at its ends.
Flickable {
    id: scroll
    default property alias content: column.data
    property real margin: 0

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 2 * margin
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
    }

    ColumnLayout {
        id: column
        x: scroll.margin
        y: scroll.margin
        width: scroll.width - 2 * scroll.margin
        spacing: 0
    }
}
