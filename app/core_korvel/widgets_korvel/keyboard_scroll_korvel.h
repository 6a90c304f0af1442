#pragma once

#include <QPointer>
#include <QQuickItem>

class QKeyEvent;
class QQuickWindow;

namespace tovra::app {

// What keeps a keyboard user's place in sight, for the whole window it stands in (one,
// in the root view): the control that the keyboard gives the focus to (Tab, Backtab, a
// popup opening) is scrolled into view, wholly with a margin for its focus ring, in
// every scrolling view that holds it, innermost first; and the page keys that no
// control took (Page Up, Page Down, Home, End, with or without Ctrl, Up and Down) scroll
// the view that holds the focus, or, when the focus is in none, the largest view inside
// what holds it. Keys are left alone while a text field holds the focus. A focus given
// by a click moves nothing: the control is under the pointer already.
class KeyboardScrollKorvel : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  // Room kept around the focused control inside the view (its focus ring lies outside it).
  static constexpr qreal kFocusMargin = 8;
  // One step of Up and Down: about one row of a list.
  static constexpr qreal kLineStep = 48;

  explicit KeyboardScrollKorvel(QQuickItem* parent = nullptr);
  ~KeyboardScrollKorvel() override;

  // Scrolls every view that holds the item so that the item, with `margin` around it,
  // is in sight where it fits; an item larger than a view is left alone where it
  // already fills part of it. True when any view moved.
  static bool reveal(QQuickItem* item, qreal margin = kFocusMargin);
  // What the key does to the views around `focus`; true when one moved.
  static bool scrollForKey(QQuickItem* focus, const QKeyEvent& key);

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach(QQuickWindow* window);
  void detach();
  void focusChanged();
  // Reveals the followed control once the window has laid out its next frame.
  void revealAfterLayout();

  QPointer<QQuickWindow> window_;
  // The control the keyboard last moved to, followed again when the window resizes.
  QPointer<QQuickItem> followed_;
  QList<QPointer<QObject>> filtered_;
  QList<QMetaObject::Connection> connections_;
  bool revealPending_ = false;
};

}  // namespace tovra::app
