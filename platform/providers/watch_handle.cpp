#include "platform/providers/watch_handle.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QTimer>

namespace tovra::providers {

WatchHandle::WatchHandle(QObject* parent) : QObject(parent), container_(ProviderContainer::root()) {}

WatchHandle::~WatchHandle() = default;

void WatchHandle::watchProvider(const ProviderBase& provider) {
  if (!container_) return;
  subscriptions_.push_back(container_->listen(provider, [this] { publish(); }));
  rememberShownValues();
}

void WatchHandle::watchProvider(const ProviderBase& provider, std::chrono::milliseconds pace) {
  if (!container_) return;
  if (!pace_) {
    pace_ = new QTimer(this);
    pace_->setSingleShot(true);
    connect(pace_, &QTimer::timeout, this, [this] {
      if (!pending_) return;
      pending_ = false;
      publish();
      pace_->start();
    });
  }
  pace_->setInterval(pace);
  subscriptions_.push_back(container_->listen(provider, [this] { onProviderChanged(); }));
  rememberShownValues();
}

void WatchHandle::onProviderChanged() {
  if (pace_->isActive()) {
    pending_ = true;
    return;
  }
  publish();
  pace_->start();
}

bool WatchHandle::isAnnounced(const QMetaProperty& property) {
  static const int changedSignal = staticMetaObject.indexOfSignal("changed()");
  // Written properties announce their own changes; changed() is emitted anyway.
  return property.hasNotifySignal() && !property.isConstant() && !property.isWritable() &&
         property.notifySignalIndex() != changedSignal;
}

void WatchHandle::rememberShownValues() {
  // Called from the derived constructor: the values the view will read first are the
  // ones later changes are told against. A property of a further-derived class that is
  // not known yet is announced on the first change.
  const QMetaObject* meta = metaObject();
  for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (isAnnounced(property)) published_.try_emplace(i, property.read(this));
  }
}

void WatchHandle::publish() {
  // A view may let go of the handle while it is told.
  const QPointer<WatchHandle> alive(this);
  emit changed();
  if (!alive) return;
  const QMetaObject* meta = metaObject();
  for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (!isAnnounced(property)) continue;
    QVariant value = property.read(this);
    const auto [last, first] = published_.try_emplace(i, value);
    if (!first) {
      if (last->second == value) continue;
      last->second = std::move(value);
    }
    property.notifySignal().invoke(this, Qt::DirectConnection);
    if (!alive) return;
  }
}

}  // namespace tovra::providers
