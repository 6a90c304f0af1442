#pragma once
// The colour pairs a window draws, read from its items: every text, icon, bar and ring
// with the colour it is drawn in and the colour under it, as the scene paints them
// (items in paint order, each fill composited over what was painted before it). A
// view that changes a colour is checked by what it draws, with no table to keep.

#include "app/core_korvel/theme_korvel/legibility_korvel.h"
#include "app/core_korvel/theme_korvel/theme_korvel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tovra::test {

struct DrawnPair {
  QQuickItem* item;
  QString what;  // the item, for the failure message
  QColor foreground;
  QColor background;
  app::LegibilityKorvel kind;
};

class DrawnColours {
 public:
  // Reads the pairs drawn by the items below `scope` (the page or the sheet in view);
  // what the rest of the window paints under them counts as their background.
  static std::vector<DrawnPair> read(QQuickWindow* window, QQuickItem* scope) {
    DrawnColours reader(scope);
    const QRectF all(QPointF(0, 0), QSizeF(window->size()));
    QColor base = window->color();
    base.setAlphaF(1.0f);
    reader.base_ = base;
    reader.visit(window->contentItem(), 1.0, all, false);
    return reader.pairs_;
  }

 private:
  struct Fill {
    QRectF area;
    QColor colour;
    QColor otherEnd;  // a gradient's other end; invalid for a plain fill
  };

  explicit DrawnColours(QQuickItem* scope) : scope_(scope) {}

  static QString describe(QQuickItem* item) {
    QString what = QString::fromLatin1(item->metaObject()->className());
    for (QQuickItem* i = item; i; i = i->parentItem()) {
      if (!i->objectName().isEmpty()) return what + QStringLiteral(" in \"%1\"").arg(i->objectName());
    }
    return what;
  }

  static QColor faded(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
  }

  // What the scene shows at this point before the item now being visited paints; at a
  // gradient's one end or the other.
  QColor backgroundAt(const QPointF& point, bool otherEnds) const {
    QColor shown = base_;
    for (const Fill& fill : fills_) {
      if (!fill.area.contains(point)) continue;
      shown = app::compositeKorvel(otherEnds && fill.otherEnd.isValid() ? fill.otherEnd : fill.colour, shown);
    }
    return shown;
  }

  void addPair(QQuickItem* item, const QColor& colour, const QPointF& at, app::LegibilityKorvel kind,
               bool inScope) {
    if (!inScope || colour.alpha() == 0) return;
    // Disabled controls are exempt, as WCAG allows.
    for (QQuickItem* i = item; i; i = i->parentItem()) {
      if (!i->isEnabled()) return;
    }
    pairs_.push_back({item, describe(item), colour, backgroundAt(at, false), kind});
    const bool overGradient = std::any_of(fills_.begin(), fills_.end(), [&](const Fill& f) {
      return f.otherEnd.isValid() && f.area.contains(at);
    });
    if (overGradient)
      pairs_.push_back({item, describe(item) + QStringLiteral(" at the gradient's other end"), colour,
                        backgroundAt(at, true), kind});
  }

  static app::LegibilityKorvel textKind(QQuickItem* item) {
    const QFont font = item->property("font").value<QFont>();
    if (font.family() == app::ThemeKorvel::instance()->iconFontFamily())
      return app::LegibilityKorvel::graphic;
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4.0 / 3.0;
    const bool large = px >= 24 || (px >= 18.66 && font.weight() >= QFont::Bold);
    return large ? app::LegibilityKorvel::largeText : app::LegibilityKorvel::text;
  }

  void visit(QQuickItem* item, qreal opacity, QRectF clip, bool inScope) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    opacity *= item->opacity();
    inScope = inScope || item == scope_;
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    const QRectF inner = item->clip() ? clip & area : clip;
    // Children below zero are painted under their parent's own content.
    for (QQuickItem* child : children) {
      if (child->z() < 0) visit(child, opacity, inner, inScope);
    }
    paint(item, opacity, area & clip, inScope);
    for (QQuickItem* child : children) {
      if (child->z() >= 0) visit(child, opacity, inner, inScope);
    }
  }

  void paint(QQuickItem* item, qreal opacity, const QRectF& shown, bool inScope) {
    if (shown.isEmpty()) return;
    const QPointF centre = shown.center();
    if (item->inherits("QQuickRectangle")) {
      // A gradient paints the colours it names; the plain colour is then unused.
      if (!item->property("gradient").isNull() && item->property("gradient").value<QObject*>()) return;
      fills_.push_back({shown, faded(item->property("color").value<QColor>(), opacity), {}});
    } else if (item->inherits("tovra::app::GradientBoxKorvel")) {
      // What stands on a gradient must read over both of its ends.
      fills_.push_back({shown, faded(item->property("startColor").value<QColor>(), opacity),
                        faded(item->property("endColor").value<QColor>(), opacity)});
    } else if (item->inherits("tovra::app::LinearBarKorvel")) {
      fills_.push_back({shown, faded(item->property("trackColor").value<QColor>(), opacity), {}});
      if (item->property("value").toReal() > 0)
        addPair(item, faded(item->property("color").value<QColor>(), opacity), centre,
                app::LegibilityKorvel::graphic, inScope);
    } else if (item->inherits("tovra::app::ProgressRingKorvel")) {
      addPair(item, faded(item->property("color").value<QColor>(), opacity), centre,
              app::LegibilityKorvel::graphic, inScope);
    } else if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
               item->inherits("QQuickTextEdit")) {
      if (item->property("text").toString().trimmed().isEmpty()) return;
      addPair(item, faded(item->property("color").value<QColor>(), opacity), centre, textKind(item), inScope);
    }
  }

  QQuickItem* scope_;
  QColor base_;
  std::vector<Fill> fills_;
  std::vector<DrawnPair> pairs_;
};

// How far apart two colours are: the sum of their channels' differences.
inline int channelDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// What a picture shows of a text drawn over `background` in `area`: the colour of its
// strongest ink (the pixel furthest from the background, where a glyph's stem covers
// a whole pixel), and the tops of its lines of ink (rows holding ink, after a row that
// holds none). Two lines of the same word are drawn alike, so the distance of their
// tops is the text's line spacing.
inline QColor strongestInk(const QImage& picture, const QRect& area, const QColor& background) {
  QColor strongest = background;
  const QRect inside = area.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (channelDistance(pixel, background) > channelDistance(strongest, background)) strongest = pixel;
    }
  }
  return strongest;
}

inline std::vector<int> inkLineTops(const QImage& picture, const QRect& area, const QColor& background,
                                    int threshold = 60) {
  std::vector<int> tops;
  bool inLine = false;
  const QRect inside = area.intersected(picture.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    bool ink = false;
    for (int x = inside.left(); x <= inside.right() && !ink; ++x)
      ink = channelDistance(picture.pixelColor(x, y), background) > threshold;
    if (ink && !inLine) tops.push_back(y);
    inLine = ink;
  }
  return tops;
}

}  // namespace tovra::test
