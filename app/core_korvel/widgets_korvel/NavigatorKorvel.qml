import QtQuick
import QtQuick.Controls
import Tovra

// Navigation from one page of the navigator (the StackView it was pushed onto).
//   push(url)      opens a page above the current one
//   replace(url)   puts a page in this page's place (only while this page is on top)
//   close()        closes this page (only while it is on top)
//   openTranscriptDetail(text, title)
//                  opens the transcript detail screen for a text under its title
//   isShown()      whether this page is still on the navigator's stack; work that ends
//                  late checks it before touching the page
QtObject {
    id: helper
    property Item page
    readonly property var view: page ? page.StackView.view : null

    function isShown() {
        return page !== null && view !== null && page.StackView.index >= 0;
    }
    function isCurrent() {
        return isShown() && view.currentItem === page;
    }
    function push(url, properties) {
        if (!isShown())
            return null;
        return view.push(url, properties !== undefined ? properties : {});
    }
    function replace(url, properties) {
        if (!isCurrent())
            return null;
        return view.replace(url, properties !== undefined ? properties : {});
    }
    function openTranscriptDetail(text: string, title: string) {
        return push(ScreensKorvel.transcriptDetail, {
                "transcriptTextKorvel": text,
                "titleKorvel": title
            });
    }
    function close() {
        if (isCurrent() && view.depth > 1)
            view.pop();
    }
}
