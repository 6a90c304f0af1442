import QtQuick
import Tovra

// The themed card: no shadow, radius 12 and a 1 px border drawn inside its shape.
Rectangle {
    id: card
    default property alias content: body.data
    property alias padding: body.anchors.margins
    radius: ThemeKorvel.measures.cardRadius
    color: ThemeKorvel.colors.surfaceContainerLow
    border.width: ThemeKorvel.measures.cardBorderWidth
    border.color: ThemeKorvel.colors.cardBorder
    implicitWidth: body.childrenRect.width + 2 * body.anchors.margins
    implicitHeight: body.childrenRect.height + 2 * body.anchors.margins

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: 0
    }
}
