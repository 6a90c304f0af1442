#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QString>

namespace tovra::app {

// The characters of a text, one row each, with whether the character is a digit, so
// that a view can set digits in cells of one width (the fonts have no tabular figures
// that Qt 6.4 could ask for). Roles: "character" and "digit".
class DigitCellsModelKorvel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recording meters")

 public:
  enum Role { CharacterRole = Qt::UserRole + 1, DigitRole };

  explicit DigitCellsModelKorvel(QObject* parent = nullptr);

  QString text() const { return text_; }
  // Rows whose character stays are left alone: a running clock redraws only the digits
  // that moved.
  void setText(const QString& text);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QString text_;
};

}  // namespace tovra::app
