#pragma once
// The application-wide providers of the account: the secure store of the tokens, the
// web-service client, who is signed in, and the signed-in user's credit balance.

#include "app/core_korvel/api_korvel/api_client_korvel.h"
#include "app/core_korvel/api_korvel/secure_store_korvel.h"
#include "app/core_korvel/models_korvel/credit_balance_korvel.h"
#include "app/core_korvel/providers_korvel/auth_notifier_korvel.h"
#include "platform/providers/providers.h"

#include <QUrl>

#include <memory>
#include <optional>

namespace tovra::app {

// Where the tokens live: the desktop keyring. Tests put an in-memory store here.
extern const providers::Provider<std::shared_ptr<SecureStoreKorvel>> secureStoreProviderKorvel;

// The web service's base address, fixed at build time. Tests point it at a loopback
// service; the password-reset screen builds its own clients from it and the store.
extern const providers::Provider<QUrl> apiBaseUrlProviderKorvel;

// The one client of the web service; created on first use and never rebuilt.
extern const providers::Provider<std::shared_ptr<ApiClientKorvel>> apiClientProviderKorvel;

// Who is signed in. Created by the first reader (the home screen); lives for the run.
extern const providers::StateNotifierProvider<AuthNotifierKorvel> authProviderKorvel;

// The signed-in user's credits, absent while signed out or when the service refuses.
// Recomputed on every replacement of the authentication state and on invalidation
// (callers invalidate it after spending credits); dropped when nothing watches it.
extern const providers::FutureProvider<std::optional<CreditBalanceKorvel>> creditBalanceProviderKorvel;

}  // namespace tovra::app
