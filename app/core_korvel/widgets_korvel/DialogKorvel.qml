pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovra

// The one shape of every modal dialog: a rounded surface in the middle of the window,
// an optional headline title, the content, and an optional row of actions (a
// DialogActionsKorvel as its footer). As wide as its content asks, within the bounds
// the design allows and the window leaves; as tall as its content within the window,
// the title and the actions staying put and the content scrolling between them when
// the window is too short for it. Escape or a tap outside closes it without a change.
T.Dialog {
    id: dialog
    // The content: its items stand in a column as wide as the dialog leaves them.
    default property alias content: body.data
    // False for content that scrolls by itself (a list): it then takes the height between
    // the title and the actions (Layout.fillHeight), and the column does not scroll.
    property bool scrollsContent: true
    // What a screen reader calls the dialog: its title, else a name given for it.
    property string spokenName: title
    // The Material 3 dialog's measures.
    readonly property real radius: 28
    readonly property real inset: 24
    readonly property real titleGap: 16
    readonly property real minimumWidth: 280
    readonly property real maximumWidth: 560
    readonly property real windowMargin: 24

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    // Controls inside (radio buttons, fields) take the theme's colours: a popup lives in
    // the window's overlay, outside the application view.
    Material.theme: ThemeKorvel.dark ? Material.Dark : Material.Light
    Material.accent: ThemeKorvel.colors.primary
    Material.foreground: ThemeKorvel.colors.onSurface
    Material.background: ThemeKorvel.colors.surfaceContainerHigh

    // A short window leaves less room around the title and the actions, so that the
    // content keeps some: a list shows more than one row.
    readonly property bool compact: parent ? parent.height < 480 : false
    readonly property real edgeGap: compact ? 12 : inset

    leftPadding: dialog.inset
    rightPadding: dialog.inset
    topPadding: title !== "" ? (compact ? 8 : dialog.titleGap) : dialog.edgeGap
    bottomPadding: compact ? 8 : dialog.inset
    spacing: 0

    // The title's width on one line, measured apart from the shown title: a wrapped
    // text's implicit width follows the width it is given, and the dialog's width
    // follows the title.
    readonly property TextMetrics titleMetrics: TextMetrics {
        text: dialog.title
        font.family: ThemeKorvel.text.headlineSmall.family
        font.pixelSize: ThemeKorvel.text.headlineSmall.size
        font.weight: ThemeKorvel.text.headlineSmall.weight
        font.letterSpacing: ThemeKorvel.text.headlineSmall.letterSpacing
    }
    readonly property real titleWidth: title !== "" ? Math.ceil(titleMetrics.advanceWidth) + 2 * inset : 0
    readonly property real wantedWidth: Math.max(contentWidth + leftPadding + rightPadding, titleWidth, implicitFooterWidth)
    width: Math.max(minimumWidth, Math.min(maximumWidth, wantedWidth, parent ? parent.width - 2 * windowMargin : maximumWidth))
    implicitHeight: contentHeight + topPadding + bottomPadding + (header && header.visible ? implicitHeaderHeight : 0) + (footer && footer.visible ? implicitFooterHeight : 0)
    // And less room above and below the dialog.
    readonly property real verticalMargin: compact ? 8 : windowMargin
    height: parent ? Math.min(implicitHeight, parent.height - 2 * verticalMargin) : implicitHeight

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 150
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            to: 0
            duration: 100
            easing.type: Easing.InCubic
        }
    }

    // Made with the dialog: the column's id backs the dialog's content.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        // qmllint enable deferred-property-id
        id: scroller
        objectName: "dialogContent"
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        contentWidth: width
        contentHeight: body.height
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {
        }

        ColumnLayout {
            id: body
            width: scroller.width
            height: dialog.scrollsContent ? implicitHeight : scroller.height
            spacing: 0
        }
    }

    T.Overlay.modal: Rectangle {
        color: ThemeKorvel.withAlpha(ThemeKorvel.colors.scrim, 0.32)
    }
    background: Rectangle {
        radius: dialog.radius
        color: ThemeKorvel.colors.surfaceContainerHigh
    }
    header: TextKorvel {
        objectName: "dialogTitle"
        visible: dialog.title !== ""
        text: dialog.title
        textStyle: ThemeKorvel.text.headlineSmall
        wrapMode: Text.Wrap
        topPadding: dialog.edgeGap
        leftPadding: dialog.inset
        rightPadding: dialog.inset
        Accessible.role: Accessible.Heading
    }
    // The actions keep as little room beneath them as the title above it.
    Binding {
        target: dialog.footer
        property: "bottomGap"
        value: dialog.edgeGap
        when: dialog.footer !== null
    }
    // A screen reader names the dialog by its title (the popup's item is its content's parent).
    Binding {
        target: dialog.contentItem && dialog.contentItem.parent ? dialog.contentItem.parent.Accessible : null
        property: "name"
        value: dialog.spokenName
    }
}
