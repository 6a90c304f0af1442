/*
 * Fetches an image over http or https through the QML engine's network manager and paints it
 * scaled to cover a circle clipped to the item. setSource, once the component is complete, and
 * componentComplete both run load(), which cancels any reply in flight, clears the picture and
 * starts a new request. The finished handler checks size and final address before decoding, and
 * only the reply held in reply_ may change the picture.
 */
#include "app/core_korvel/widgets_korvel/circle_image_korvel.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

#include <algorithm>

namespace tovra::app {

namespace {
// An account picture is a few kilobytes; the address comes from outside, so a larger
// answer is refused before it fills the memory.
constexpr qint64 kMaxPictureBytes = 4 * 1024 * 1024;
}  // namespace

CircleImageKorvel::CircleImageKorvel(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

CircleImageKorvel::~CircleImageKorvel() { abort(); }

bool CircleImageKorvel::isFetchable(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void CircleImageKorvel::setSource(const QUrl& source) {
  if (source_ == source) return;
  source_ = source;
  emit sourceChanged();
  if (isComponentComplete()) load();
}

void CircleImageKorvel::componentComplete() {
  QQuickPaintedItem::componentComplete();
  load();
}

void CircleImageKorvel::abort() {
  if (reply_) {
    // Disconnecting first keeps the aborted reply's finished signal from reaching the handler
    // below and marking the item as failed.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
  reply_.clear();
}

void CircleImageKorvel::setStatus(Status status) {
  if (status_ == status) return;
  status_ = status;
  emit statusChanged();
}

void CircleImageKorvel::load() {
  abort();
  // The old picture goes at once, so a new address never shows the previous one while loading or
  // after failing.
  image_ = QImage();
  update();
  if (source_.isEmpty()) {
    setStatus(Null);
    return;
  }
  QQmlEngine* engine = qmlEngine(this);
  if (!isFetchable(source_) || !engine || !engine->networkAccessManager()) {
    setStatus(Error);
    return;
  }
  setStatus(Loading);
  QNetworkRequest request(source_);
  // A redirect must not lead away from the web either.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  reply_ = engine->networkAccessManager()->get(request);
  // Given up as soon as the answer announces or brings more than the limit; whatever
  // arrived before that is never decoded.
  connect(reply_, &QNetworkReply::metaDataChanged, this, [reply = reply_.data()] {
    // A missing length header reads as 0 and passes here; downloadProgress then enforces the
    // limit, where total is -1 when unknown.
    if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxPictureBytes) reply->abort();
  });
  connect(reply_, &QNetworkReply::downloadProgress, this,
          [reply = reply_.data()](qint64 received, qint64 total) {
            if (received > kMaxPictureBytes || total > kMaxPictureBytes) reply->abort();
          });
  connect(reply_, &QNetworkReply::finished, this, [this, reply = reply_.data()] {
    // Released on every path below; a reply that is no longer reply_ belongs to an earlier source
    // and is ignored.
    reply->deleteLater();
    if (reply != reply_) return;
    reply_.clear();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && isFetchable(reply->url())) {
      // Reading one byte past the limit tells an oversized body apart from one exactly at the
      // limit.
      const QByteArray data = reply->read(kMaxPictureBytes + 1);
      if (data.size() <= kMaxPictureBytes) image.loadFromData(data);
    }
    if (image.isNull()) {
      setStatus(Error);
      return;
    }
    image_ = image;
    update();
    setStatus(Ready);
  });
}

void CircleImageKorvel::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QRectF bounds(0, 0, width(), height());
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  QPainterPath circle;
  circle.addEllipse(bounds);
  painter->setClipPath(circle);
  // Cover the circle, cutting off what sticks out of it.
  const qreal scale = std::max(bounds.width() / image_.width(), bounds.height() / image_.height());
  const QSizeF drawn(image_.width() * scale, image_.height() * scale);
  const QRectF target(bounds.center().x() - drawn.width() / 2, bounds.center().y() - drawn.height() / 2,
                      drawn.width(), drawn.height());
  painter->drawImage(target, image_);
}

}  // namespace tovra::app
