pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovra

// The licenses of what the program uses: a list of the components, and the full terms
// of the one chosen, as Debian installed them, with a way back to the list.
DialogKorvel {
    id: dialog

    ThirdPartyLicensesKorvel {
        id: licenses
    }

    title: licenses.title
    // It opens over the about dialog: above it in the window's overlay.
    z: 1
    onClosed: licenses.back()

    // Both views fill the room between the title and the actions and scroll within it,
    // so the dialog keeps its size between them.
    scrollsContent: false

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        implicitWidth: dialog.maximumWidth - dialog.leftPadding - dialog.rightPadding
        implicitHeight: 420

        ListView {
            id: list
            objectName: "licensesList"
            anchors.fill: parent
            visible: licenses.chosen < 0
            clip: true
            model: licenses.components
            boundsBehavior: Flickable.StopAtBounds
            // Up and Down scroll the list as they do every view, not an unseen current row.
            keyNavigationEnabled: false
            // The introduction scrolls with the rows: it lives in the view's top margin,
            // as Qt 6.4 builds no header from a bound component.
            topMargin: intro.height + 8
            ScrollBar.vertical: ScrollBar {
            }

            TextKorvel {
                id: intro
                objectName: "licensesIntro"
                parent: list.contentItem
                y: list.originY - list.topMargin
                width: list.width - 12
                text: licenses.texts.intro
                textStyle: ThemeKorvel.text.bodyMedium
                color: ThemeKorvel.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            delegate: ListTileKorvel {
                id: row
                required property int index
                required property licenseEntry modelData
                objectName: "licenseRow" + row.index
                width: list.width
                leftPadding: 0
                rightPadding: 8
                text: row.modelData.name
                subtitle: row.modelData.license
                trailingIcon: "chevron_right"
                onClicked: licenses.choose(row.index)
            }
        }

        Flickable {
            id: terms
            objectName: "licenseTextView"
            anchors.fill: parent
            visible: licenses.chosen >= 0
            clip: true
            contentWidth: width
            contentHeight: termsColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
            }

            Connections {
                target: licenses
                function onChosenChanged() {
                    terms.contentY = 0;
                }
            }

            Column {
                id: termsColumn
                width: terms.width - 12
                spacing: 12
                TextKorvel {
                    objectName: "licenseName"
                    width: parent.width
                    text: licenses.chosenLicense
                    textStyle: ThemeKorvel.text.labelLarge
                    color: ThemeKorvel.colors.primary
                }
                TextKorvel {
                    objectName: "licenseText"
                    width: parent.width
                    text: licenses.chosenText
                    textStyle: ThemeKorvel.text.bodySmall
                    color: ThemeKorvel.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    footer: DialogActionsKorvel {
        ButtonKorvel {
            objectName: "licensesBackButton"
            visible: licenses.chosen >= 0
            variant: ButtonVariantKorvel.Text
            text: licenses.texts.back
            onClicked: licenses.back()
        }
        ButtonKorvel {
            objectName: "licensesCloseButton"
            variant: ButtonVariantKorvel.Text
            text: licenses.texts.close
            onClicked: dialog.close()
        }
    }
}
