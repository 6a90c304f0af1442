#include "keyboard_scroll_korvel.h"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace tovra::app {
namespace {

bool isFlickable(const QQuickItem* item) { return item && item->inherits("QQuickFlickable"); }

QQuickItem* contentOf(const QQuickItem* flickable) {
  return flickable->property("contentItem").value<QQuickItem*>();
}

QRectF sceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// One direction a view scrolls in: the property that places its content, the range that
// property may take, and how much of the content the view shows at once.
struct Axis {
  const char* position;
  qreal lowest;
  qreal highest;
  qreal extent;

  bool scrolls() const { return highest - lowest > 0.5; }
};

Axis verticalAxis(const QQuickItem* view) {
  const qreal origin = view->property("originY").toReal();
  const qreal lowest = origin - view->property("topMargin").toReal();
  const qreal highest = origin + view->property("contentHeight").toReal() +
                        view->property("bottomMargin").toReal() - view->height();
  return {"contentY", lowest, std::max(lowest, highest), view->height()};
}

Axis horizontalAxis(const QQuickItem* view) {
  const qreal origin = view->property("originX").toReal();
  const qreal lowest = origin - view->property("leftMargin").toReal();
  const qreal highest = origin + view->property("contentWidth").toReal() +
                        view->property("rightMargin").toReal() - view->width();
  return {"contentX", lowest, std::max(lowest, highest), view->width()};
}

// Where the view must stand along the axis to show [start, end] of its content with
// the margin around it; none when it shows that already or cannot move. A stretch
// longer than the view is left where it fills part of the view.
std::optional<qreal> positionShowing(const Axis& axis, qreal at, qreal start, qreal end, qreal margin) {
  qreal wanted = at;
  // In a view hardly taller than the stretch, the margin shrinks before the stretch does.
  margin = std::clamp((axis.extent - (end - start)) / 2, qreal(0), margin);
  if (end - start <= axis.extent) {
    if (start - margin < at) {
      wanted = start - margin;
    } else if (end + margin > at + axis.extent) {
      wanted = end + margin - axis.extent;
    }
  } else if (end <= at || start >= at + axis.extent) {
    wanted = start - margin;
  }
  wanted = std::clamp(wanted, axis.lowest, axis.highest);
  if (qAbs(wanted - at) < 0.5) return std::nullopt;
  return wanted;
}

void moveTo(QQuickItem* view, const char* position, qreal to) {
  // A view still gliding from a flick would carry on past the place asked for.
  QMetaObject::invokeMethod(view, "cancelFlick");
  view->setProperty(position, to);
}

// The views that hold the item in their content, innermost first.
std::vector<QQuickItem*> viewsHolding(QQuickItem* item) {
  std::vector<QQuickItem*> views;
  for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
    if (!isFlickable(p)) continue;
    QQuickItem* content = contentOf(p);
    if (content && content->isAncestorOf(item)) views.push_back(p);
  }
  return views;
}

// The largest shown view below the item that scrolls up and down.
QQuickItem* largestViewBelow(QQuickItem* root) {
  QQuickItem* largest = nullptr;
  qreal largestArea = 0;
  std::vector<QQuickItem*> pending{root};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    if (item != root && isFlickable(item) && verticalAxis(item).scrolls()) {
      const qreal area = item->width() * item->height();
      if (area > largestArea) {
        largestArea = area;
        largest = item;
      }
    }
    const QList<QQuickItem*> children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return largest;
}

bool isTextField(const QQuickItem* item) {
  return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

}  // namespace

KeyboardScrollKorvel::KeyboardScrollKorvel(QQuickItem* parent) : QQuickItem(parent) {}

KeyboardScrollKorvel::~KeyboardScrollKorvel() { detach(); }

bool KeyboardScrollKorvel::reveal(QQuickItem* item, qreal margin) {
  if (!item || !item->window() || !item->isVisible()) return false;
  bool moved = false;
  const std::vector<QQuickItem*> views = viewsHolding(item);
  for (size_t i = 0; i < views.size(); ++i) {
    QQuickItem* view = views[i];
    // What the views inside this one show of the item is what this one must show.
    QRectF wanted = sceneRect(item);
    for (size_t inner = 0; inner < i; ++inner) wanted &= sceneRect(views[inner]);
    if (wanted.isEmpty()) break;
    const QRectF inContent = contentOf(view)->mapRectFromScene(wanted);
    for (const bool vertical : {true, false}) {
      const Axis axis = vertical ? verticalAxis(view) : horizontalAxis(view);
      if (!axis.scrolls()) continue;
      const qreal at = view->property(axis.position).toReal();
      const auto to = vertical ? positionShowing(axis, at, inContent.top(), inContent.bottom(), margin)
                               : positionShowing(axis, at, inContent.left(), inContent.right(), margin);
      if (!to) continue;
      moveTo(view, axis.position, *to);
      moved = true;
    }
  }
  return moved;
}

bool KeyboardScrollKorvel::scrollForKey(QQuickItem* focus, const QKeyEvent& key) {
  if (!focus || isTextField(focus)) return false;
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  enum class Step { line, page, end };
  Step step = Step::line;
  qreal direction = 1;
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (modifiers != Qt::NoModifier) return false;
      step = Step::line;
      direction = key.key() == Qt::Key_Up ? -1 : 1;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (modifiers != Qt::NoModifier) return false;
      step = Step::page;
      direction = key.key() == Qt::Key_PageUp ? -1 : 1;
      break;
    case Qt::Key_Home:
    case Qt::Key_End:
      if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier) return false;
      step = Step::end;
      direction = key.key() == Qt::Key_Home ? -1 : 1;
      break;
    default:
      return false;
  }

  // The views around the focus, innermost first (a focused view itself first of all);
  // the key moves the first of them that can still move that way.
  std::vector<QQuickItem*> views;
  if (isFlickable(focus)) views.push_back(focus);
  for (QQuickItem* view : viewsHolding(focus)) views.push_back(view);
  // Focus in none (the app bar's button, a popup's frame): the largest view of the
  // nearest thing around it that has one.
  for (QQuickItem* around = focus; views.empty() && around; around = around->parentItem()) {
    if (QQuickItem* below = largestViewBelow(around)) views.push_back(below);
  }
  for (QQuickItem* view : views) {
    const Axis axis = verticalAxis(view);
    if (!view->isVisible() || !axis.scrolls()) continue;
    const qreal at = view->property(axis.position).toReal();
    // A page keeps one step of what was in sight before it.
    const qreal page = std::max(axis.extent - kLineStep, axis.extent / 2);
    // In a small view a step stays well short of a page.
    const qreal line = std::min(kLineStep, axis.extent / 4);
    qreal to = at;
    switch (step) {
      case Step::line:
        to = at + direction * line;
        break;
      case Step::page:
        to = at + direction * page;
        break;
      case Step::end:
        to = direction < 0 ? axis.lowest : axis.highest;
        break;
    }
    to = std::clamp(to, axis.lowest, axis.highest);
    if (qAbs(to - at) < 0.5) continue;
    moveTo(view, axis.position, to);
    return true;
  }
  return false;
}

void KeyboardScrollKorvel::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange) attach(data.window);
}

void KeyboardScrollKorvel::attach(QQuickWindow* window) {
  detach();
  window_ = window;
  if (!window) return;
  window->contentItem()->installEventFilter(this);
  filtered_.append(window->contentItem());
  connections_ << connect(window, &QQuickWindow::activeFocusItemChanged, this,
                          &KeyboardScrollKorvel::focusChanged);
  // A window made smaller must not leave the keyboard's control below its edge.
  const auto resized = [this] {
    if (followed_ && followed_->hasActiveFocus()) revealAfterLayout();
  };
  connections_ << connect(window, &QWindow::widthChanged, this, resized);
  connections_ << connect(window, &QWindow::heightChanged, this, resized);
}

void KeyboardScrollKorvel::detach() {
  for (const QMetaObject::Connection& c : std::as_const(connections_)) disconnect(c);
  connections_.clear();
  for (const QPointer<QObject>& watched : std::as_const(filtered_)) {
    if (watched) watched->removeEventFilter(this);
  }
  filtered_.clear();
  window_ = nullptr;
  followed_ = nullptr;
  revealPending_ = false;
}

void KeyboardScrollKorvel::focusChanged() {
  QQuickItem* focus = window_ ? window_->activeFocusItem() : nullptr;
  if (!focus) return;
  // A popup takes the keys that reach it (its own Tab and Escape among them) and passes
  // none on, so the page keys are looked at where they reach a popup too.
  for (QQuickItem* p = focus; p; p = p->parentItem()) {
    if (!p->inherits("QQuickPopupItem")) continue;
    p->installEventFilter(this);
    if (!filtered_.contains(p)) filtered_.append(p);
  }
  const QVariant reason = focus->property("focusReason");
  if (reason.isValid() && reason.toInt() == Qt::MouseFocusReason) {
    followed_ = nullptr;
    return;
  }
  followed_ = focus;
  reveal(focus);
  // What just opened (a dialog, a sheet) may not have laid its content out yet.
  revealAfterLayout();
}

void KeyboardScrollKorvel::revealAfterLayout() {
  if (!window_ || revealPending_) return;
  revealPending_ = true;
  connect(
      window_, &QQuickWindow::afterAnimating, this,
      [this] {
        revealPending_ = false;
        if (followed_ && followed_->hasActiveFocus()) reveal(followed_);
      },
      Qt::SingleShotConnection);
  window_->update();
}

bool KeyboardScrollKorvel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !window_) return QQuickItem::eventFilter(watched, event);
  // The key reaches this item only when everything it passed on the way up left it.
  auto* key = static_cast<QKeyEvent*>(event);
  if (!scrollForKey(window_->activeFocusItem(), *key)) return false;
  key->accept();
  return true;
}

}  // namespace tovra::app
