/*
 * Defines the two billing providers. Each reads the shared API client when it is built and maps
 * the service's answer to its value. A refused answer gives nullopt for the subscription and an
 * empty list for the prices. AutoDispose::yes lets each provider be dropped once nothing watches
 * it.
 */
#include "app/features_korvel/billing_korvel/billing_providers_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"

namespace tovra::app {

const providers::FutureProvider<std::optional<BillingStateKorvel>> billingStateProviderKorvel(
    "billingStateProviderKorvel",
    [](providers::Ref& ref) {
      return ref.read(apiClientProviderKorvel)
          ->getSubscriptionKorvel()
          .then(nullptr,
                [](const ApiResponseKorvel<BillingStateKorvel>& r) -> std::optional<BillingStateKorvel> {
                  return r.isSuccessKorvel() ? r.dataKorvel() : std::nullopt;
                });
    },
    providers::AutoDispose::yes);

const providers::FutureProvider<QList<PriceOptionKorvel>> pricesProviderKorvel(
    "pricesProviderKorvel",
    [](providers::Ref& ref) {
      return ref.read(apiClientProviderKorvel)
          ->getPricesKorvel()
          .then(nullptr, [](const ApiResponseKorvel<QList<PriceOptionKorvel>>& r) {
            // A success that carries no data also gives an empty list.
            return r.isSuccessKorvel() ? r.dataKorvel().value_or(QList<PriceOptionKorvel>())
                                       : QList<PriceOptionKorvel>();
          });
    },
    providers::AutoDispose::yes);

}  // namespace tovra::app
