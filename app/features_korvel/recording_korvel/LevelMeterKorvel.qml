pragma ComponentBehavior: Bound
import QtQuick
import Tovra

// A small level meter: the source's icon and a 40 by 4 bar filled from the left to the
// level (0 to 1).
Row {
    id: meter
    property string iconName
    property color accentColor
    property real level: 0
    property string accessibleName
    // The opaque colour behind the meter. The bar's fill is darkened or lightened only
    // as far as it needs to stand out from its track.
    property color backgroundColor: ThemeKorvel.colors.surface
    readonly property color trackColor: ThemeKorvel.over(ThemeKorvel.withAlpha(accentColor, 0.2), backgroundColor)
    readonly property color shownAccent: ThemeKorvel.legibleGraphic(accentColor, trackColor)

    // The level as a screen reader says it.
    property string valueText

    spacing: 4
    Accessible.role: Accessible.ProgressBar
    Accessible.name: accessibleName
    Accessible.description: valueText

    IconKorvel {
        anchors.verticalCenter: parent.verticalCenter
        name: meter.iconName
        size: 14
        color: ThemeKorvel.legibleGraphic(ThemeKorvel.withAlpha(meter.accentColor, 0.7), meter.backgroundColor)
    }
    Rectangle {
        objectName: "levelTrack"
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 4
        radius: 2
        color: meter.trackColor
        Rectangle {
            objectName: "levelFill"
            // Whole pixels: a level that moves less than a pixel leaves the bar, and
            // the window, as they are.
            width: Math.round(parent.width * meter.level)
            height: parent.height
            radius: 2
            color: meter.shownAccent
        }
    }
}
