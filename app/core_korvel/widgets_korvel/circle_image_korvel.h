#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>

class QNetworkReply;

namespace tovra::app {

// A picture from the web, drawn filling a circle. Only http and https addresses are
// fetched: the address comes from outside, and any other scheme (file:, qrc:, data:)
// would make the application read or show local resources. Such an address leaves
// the circle empty with the status Error, as does a picture that cannot be loaded.
class CircleImageKorvel : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(Status status READ status NOTIFY statusChanged)

 public:
  enum Status { Null, Loading, Ready, Error };
  Q_ENUM(Status)

  explicit CircleImageKorvel(QQuickItem* parent = nullptr);
  ~CircleImageKorvel() override;

  // True for the addresses this item fetches.
  static bool isFetchable(const QUrl& url);

  QUrl source() const { return source_; }
  void setSource(const QUrl& source);
  Status status() const { return status_; }

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void statusChanged();

 protected:
  void componentComplete() override;

 private:
  void load();
  void setStatus(Status status);
  void abort();

  QUrl source_;
  Status status_ = Null;
  QImage image_;
  QPointer<QNetworkReply> reply_;
};

}  // namespace tovra::app
