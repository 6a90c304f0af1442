import Tovra

// Stand-in until the screen is built.
ScaffoldPageKorvel {
    objectName: "transcriptListScreen"
    screenKey: "transcriptList"
}
