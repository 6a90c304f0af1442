pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovra

// A bottom sheet of radio rows under a title. The rows and the selected value are
// handed over when it opens (openWith) and do not follow later changes; choosing a row
// reports its value and closes the sheet. The list scrolls when it does not fit.
BottomSheetKorvel {
    id: sheet
    property string title
    accessibleName: title
    property var options: []
    property string selected
    endPadding: 16

    signal chosen(string value)

    // Popups live in the window's overlay, outside the application view: take the
    // theme's look for the controls inside.
    Material.theme: ThemeKorvel.dark ? Material.Dark : Material.Light
    Material.accent: ThemeKorvel.colors.primary
    Material.foreground: ThemeKorvel.colors.onSurface
    Material.background: ThemeKorvel.colors.surfaceContainerLow

    function openWith(rows, current) {
        options = rows;
        selected = current;
        open();
    }

    readonly property real maxListHeight: (parent ? parent.height * 9 / 16 : 400) - heading.implicitHeight - 1 - 16

    TextKorvel {
        id: heading
        width: sheet.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 16
        bottomPadding: 16
        text: sheet.title
        textStyle: ThemeKorvel.text.titleLarge
        Accessible.role: Accessible.Heading
    }
    DividerKorvel {
        width: sheet.width
    }
    ListView {
        id: rows
        objectName: sheet.objectName !== "" ? sheet.objectName + "List" : ""
        width: sheet.width
        height: Math.min(contentHeight, sheet.maxListHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sheet.options
        ScrollBar.vertical: ScrollBar {
        }
        delegate: ChoiceRowKorvel {
            id: choice
            required property choice modelData
            objectName: sheet.objectName + "Row_" + choice.modelData.value
            width: rows.width
            text: choice.modelData.title
            subtitle: choice.modelData.subtitle
            checked: choice.modelData.value === sheet.selected
            onClicked: {
                sheet.chosen(choice.modelData.value);
                sheet.close();
            }
        }
    }
}
