/*
 * Drives the billing screen from the two providers it watches: the subscription record and the
 * price options. The view state, plan card, usage bars, token text and pricing section are derived
 * again from the current provider values on every read. setInterval filters the price cards by
 * billing interval, while refresh and retry invalidate providers so they fetch again.
 * openBillingPortal and startCheckout share openServicePage, which sets busy and runs the request.
 * It then opens the returned address or shows a message, and clears busy unless the screen has
 * closed.
 */
#include "app/features_korvel/billing_korvel/billing_screen_controller_korvel.h"

#include "app/core_korvel/launcher_korvel/url_launcher_korvel.h"
#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/core_korvel/widgets_korvel/messenger_korvel.h"
#include "app/features_korvel/billing_korvel/billing_format_korvel.h"
#include "app/features_korvel/billing_korvel/billing_providers_korvel.h"

namespace tovra::app {

namespace {

// Returns null while loading, on error or without a scope. Otherwise it points at the loaded
// optional, which is itself empty when the service refused.
const std::optional<BillingStateKorvel>* recordIn(providers::ProviderContainer* scope) {
  if (!scope) return nullptr;
  const auto& state = scope->read(billingStateProviderKorvel);
  return state.hasValue() ? &*state.value : nullptr;
}

}  // namespace

BillingScreenControllerKorvel::BillingScreenControllerKorvel(QObject* parent) : WatchHandle(parent) {
  // Both requests start together, whatever the user's plan.
  watch(billingStateProviderKorvel);
  watch(pricesProviderKorvel);
}

BillingScreenControllerKorvel::View BillingScreenControllerKorvel::view() const {
  if (!container()) return Loading;
  const auto& state = container()->read(billingStateProviderKorvel);
  // A loaded but empty record, meaning the service refused, gives NoRecord rather than Failed;
  // only a failed future gives Failed.
  if (state.hasValue()) return state.value->has_value() ? Record : NoRecord;
  if (state.hasError()) return Failed;
  return Loading;
}

QString BillingScreenControllerKorvel::errorText() const {
  if (!container()) return QString();
  const auto& state = container()->read(billingStateProviderKorvel);
  // The text appears only in the error state; loading and a refused answer both give an empty
  // text.
  return state.hasError() ? QStringLiteral("Failed to load billing: ") + state.errorMessage() : QString();
}

PlanCardKorvel BillingScreenControllerKorvel::plan() const {
  const auto* record = recordIn(container());
  // Loading, an error and a refused answer all give an empty card.
  if (!record || !record->has_value()) return {};
  const SubscriptionKorvel& s = (*record)->subscriptionKorvel();
  const PlanStatusKorvel status = planStatusKorvel(s.statusKorvel(), s.cancelAtPeriodEndKorvel());
  PlanCardKorvel card;
  card.name = billingTierNameKorvel(s.tierKorvel()) + QStringLiteral(" Plan");
  card.color = billingTierColorKorvel(s.tierKorvel());
  card.icon = billingTierIconKorvel(s.tierKorvel());
  card.statusText = status.text;
  card.statusKind = status.kind;
  if (s.currentPeriodEndKorvel()) {
    // The period line appears only when an end date exists. A canceling plan reads "Access until",
    // and any other plan reads "Renews on", each followed by the date as month/day/year.
    card.periodLabel = s.isCancelingKorvel() ? QStringLiteral("Access until") : QStringLiteral("Renews on");
    card.periodDate = formatDateKorvel(*s.currentPeriodEndKorvel());
  }
  return card;
}

QVariantList BillingScreenControllerKorvel::usage() const {
  const auto* record = recordIn(container());
  if (!record || !record->has_value()) return {};
  const UsageDataKorvel& u = (*record)->usageKorvel();
  const QString minutes = QStringLiteral("min");
  // Minutes get no display text, so 12 used of a 60 limit read "12 min" and "60 min".
  UsageBarKorvel transcription{QStringLiteral("Transcription"),
                               QStringLiteral("graphic_eq"),
                               QColor::fromRgba(0xFF2196F3),
                               u.transcriptionPercentUsedKorvel(),
                               isUsageHighKorvel(u.transcriptionPercentUsedKorvel()),
                               usageAmountKorvel(std::nullopt, u.transcriptionMinutesUsedKorvel(), minutes),
                               usageAmountKorvel(std::nullopt, u.transcriptionMinutesLimitKorvel(), minutes)};
  // Storage uses the service's display texts. A missing text falls back to the number 0, a blank
  // and an empty unit, which gives "0 ".
  UsageBarKorvel storage{QStringLiteral("Storage"),
                         QStringLiteral("storage"),
                         QColor::fromRgba(0xFF4CAF50),
                         u.storagePercentUsedKorvel(),
                         isUsageHighKorvel(u.storagePercentUsedKorvel()),
                         usageAmountKorvel(u.storageUsedDisplayKorvel(), 0, QString()),
                         usageAmountKorvel(u.storageLimitDisplayKorvel(), 0, QString())};
  // The order is fixed: transcription first, storage second.
  return {QVariant::fromValue(transcription), QVariant::fromValue(storage)};
}

QString BillingScreenControllerKorvel::tokensText() const {
  const auto* record = recordIn(container());
  if (!record || !record->has_value()) return QString();
  // The count is printed without digit grouping, so 12345 gives "12345 tokens".
  return QString::number((*record)->usageKorvel().llmTokensUsedKorvel()) + QStringLiteral(" tokens");
}

bool BillingScreenControllerKorvel::showManage() const {
  const auto* record = recordIn(container());
  // The manage button shows only for a loaded record whose subscription reports itself active.
  return record && record->has_value() && (*record)->subscriptionKorvel().isActiveKorvel();
}

BillingScreenControllerKorvel::Pricing BillingScreenControllerKorvel::pricing() const {
  const auto* record = recordIn(container());
  if (!record || !record->has_value() ||
      (*record)->subscriptionKorvel().tierKorvel() != billing::SubscriptionTierKorvel::free)
    return NoPricing;
  const auto& prices = container()->read(pricesProviderKorvel);
  // A refused or failed price request (no options at all) hides the whole section:
  // there would be nothing to choose from.
  if (prices.hasValue()) return prices.value->isEmpty() ? NoPricing : PricesShown;
  if (prices.hasError()) return NoPricing;
  return PricesLoading;
}

QVariantList BillingScreenControllerKorvel::priceCards() const {
  if (!container()) return {};
  const auto& prices = container()->read(pricesProviderKorvel);
  if (!prices.hasValue()) return {};
  QVariantList out;
  for (const PriceOptionKorvel& option : *prices.value) {
    // The option's interval must equal interval_ exactly; intervals() offers "month" and "year" as
    // the values.
    if (option.intervalKorvel() != interval_) continue;
    PriceCardKorvel card;
    card.id = option.idKorvel();
    card.tierName = billingTierNameKorvel(option.tierKorvel());
    card.price = option.priceDisplayKorvel();
    // Only yearly cards carry a monthly equivalent; monthly cards leave it empty.
    if (option.intervalKorvel() == QLatin1String("year"))
      card.monthlyEquivalent = option.monthlyEquivalentKorvel();
    card.features = option.featuresKorvel();
    card.recommended = option.tierKorvel() == billing::SubscriptionTierKorvel::pro;
    card.subscribeText = QStringLiteral("Subscribe to ") + card.tierName;
    out.append(QVariant::fromValue(card));
  }
  return out;
}

QVariantList BillingScreenControllerKorvel::intervals() const {
  // The labels come from a default BillingTextsKorvel, and the values are the same strings the
  // price options are compared with.
  const BillingTextsKorvel words;
  return {QVariant::fromValue(IntervalOptionKorvel{QStringLiteral("month"), words.monthly}),
          QVariant::fromValue(IntervalOptionKorvel{QStringLiteral("year"), words.yearly})};
}

void BillingScreenControllerKorvel::refresh() {
  if (!container()) return;
  // refresh fetches both again. retry fetches only the subscription, since pricing() hides prices
  // until a record exists.
  container()->invalidate(billingStateProviderKorvel);
  container()->invalidate(pricesProviderKorvel);
}

void BillingScreenControllerKorvel::retry() {
  if (container()) container()->invalidate(billingStateProviderKorvel);
}

void BillingScreenControllerKorvel::setInterval(const QString& interval) {
  // Setting the current interval again returns before publish.
  if (interval_ == interval) return;
  interval_ = interval;
  publish();
}

void BillingScreenControllerKorvel::setBusy(bool busy) {
  // There is no equality check, so each call publishes even when busy is unchanged.
  busy_ = busy;
  publish();
}

void BillingScreenControllerKorvel::openBillingPortal() {
  // The lambda does not check container(); openServicePage returns before running it when there is
  // no container.
  openServicePage(
      [this] { return container()->read(apiClientProviderKorvel)->createBillingPortalSessionKorvel(); },
      QStringLiteral("Failed to open billing portal"));
}

void BillingScreenControllerKorvel::startCheckout(const QString& priceId) {
  openServicePage(
      [this, priceId] {
        return container()->read(apiClientProviderKorvel)->createCheckoutSessionKorvel(priceId);
      },
      QStringLiteral("Failed to start checkout"));
}

void BillingScreenControllerKorvel::openServicePage(
    std::function<Future<ApiResponseKorvel<QString>>()> request, const QString& fallback) {
  if (!container()) return;
  // busy is set before the request and cleared only in the handler, so a screen closed in between
  // keeps busy true.
  setBusy(true);
  futureOf([&] {
    return request();
  }).handle(this, [this, fallback](const Result<ApiResponseKorvel<QString>>& outcome) {
    // The user has left: no page opens, no message shows.
    if (closed_) return;
    if (outcome.hasError()) {
      // A failed future shows its message after "Error: ".
      MessengerKorvel::showText(QStringLiteral("Error: ") + outcome.errorMessage());
    } else if (outcome.value().isSuccessKorvel() && outcome.value().dataKorvel()) {
      // An address that cannot be opened is dropped without a word.
      auto launcher = container() ? container()->read(urlLauncherProviderKorvel) : nullptr;
      // Without a container or a launcher nothing opens, and busy is still cleared below.
      if (launcher) openServiceAddressKorvel(*launcher, *outcome.value().dataKorvel());
    } else {
      // A refused answer, or a success with no address, shows the service's error text, or the
      // action's fallback when it has none.
      MessengerKorvel::showText(outcome.value().errorTextKorvel().value_or(fallback));
    }
    setBusy(false);
  });
}

}  // namespace tovra::app
