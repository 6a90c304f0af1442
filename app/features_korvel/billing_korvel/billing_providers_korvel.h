#pragma once
// The billing screen's data: the subscription with its usage and the price options.
// Both are fetched when the screen first watches them and dropped when it closes, so
// each opening fetches afresh.

#include "app/core_korvel/models_korvel/billing_state_korvel.h"
#include "app/core_korvel/models_korvel/price_option_korvel.h"
#include "platform/providers/providers.h"

#include <QList>

#include <optional>

namespace tovra::app {

// The subscription answer's payload; absent when the service refused.
extern const providers::FutureProvider<std::optional<BillingStateKorvel>> billingStateProviderKorvel;
// The price options; empty when the service refused or sent none.
extern const providers::FutureProvider<QList<PriceOptionKorvel>> pricesProviderKorvel;

}  // namespace tovra::app
