import QtQuick
import Tovra

// A list entry with a switch at its end, for every setting that is on or off: the
// whole row toggles, and a screen reader meets one check box named by the title. The
// row shows `on` and asks for the other state with toggleRequested(); its owner decides.
// Without the switch (switchVisible false) it is a plain entry that only clicks.
ListTileKorvel {
    id: row
    property bool on
    property bool switchVisible: true
    property string switchObjectName: objectName !== "" ? objectName + "Switch" : ""

    signal toggleRequested

    wrapSubtitle: true
    Accessible.role: switchVisible ? Accessible.CheckBox : (interactive ? Accessible.Button : Accessible.ListItem)
    Accessible.checkable: switchVisible
    Accessible.checked: switchVisible && on
    onClicked: {
        if (switchVisible)
            toggleRequested();
    }

    trailing: SwitchKorvel {
        objectName: row.switchObjectName
        visible: row.switchVisible
        checkable: false
        checked: row.on
        focusPolicy: Qt.NoFocus
        // Shows the row's state; the row is what a screen reader offers.
        Accessible.ignored: true
        onClicked: row.toggleRequested()
    }
}
