#pragma once

#include "app/core_korvel/models_korvel/chat_message_korvel.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

namespace tovra::app {

// The chat turns as rows, oldest first: a new turn inserts a row, anything else resets.
class ChatModelKorvel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the AI panel controller")

 public:
  enum Role { ContentRole = Qt::UserRole + 1, FromUserRole };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void sync(const QList<ChatMessageKorvel>& turns);

 private:
  QList<ChatMessageKorvel> rows_;
};

}  // namespace tovra::app
