/*
 * Defines the account providers as a chain: the store and the base address feed the client, the
 * client feeds the authentication notifier, and the authentication state decides whether the
 * credit balance is requested.
 */
#include "app/core_korvel/providers_korvel/providers_korvel.h"

#include "app/core_korvel/api_korvel/keychain_secure_store_korvel.h"

namespace tovra::app {

using providers::AutoDispose;
using providers::Ref;

const providers::Provider<std::shared_ptr<SecureStoreKorvel>> secureStoreProviderKorvel(
    "secureStoreProviderKorvel",
    [](Ref&) -> std::shared_ptr<SecureStoreKorvel> { return std::make_shared<KeychainSecureStoreKorvel>(); });

const providers::Provider<QUrl> apiBaseUrlProviderKorvel("apiBaseUrlProviderKorvel", [](Ref&) {
  return ApiClientKorvel::defaultBaseUrl();
});

const providers::Provider<std::shared_ptr<ApiClientKorvel>> apiClientProviderKorvel(
    "apiClientProviderKorvel", [](Ref& ref) {
      // Both inputs are read, not watched, so the client is built once from the first values they
      // give.
      return std::make_shared<ApiClientKorvel>(ref.read(apiBaseUrlProviderKorvel),
                                               ref.read(secureStoreProviderKorvel));
    });

const providers::StateNotifierProvider<AuthNotifierKorvel> authProviderKorvel(
    "authProviderKorvel",
    [](Ref& ref) { return std::make_shared<AuthNotifierKorvel>(ref.watch(apiClientProviderKorvel)); });

const providers::FutureProvider<std::optional<CreditBalanceKorvel>> creditBalanceProviderKorvel(
    "creditBalanceProviderKorvel",
    [](Ref& ref) -> Future<std::optional<CreditBalanceKorvel>> {
      using Balance = std::optional<CreditBalanceKorvel>;
      const AuthStateKorvel auth = ref.watch(authProviderKorvel);
      // While signed out the result is an already resolved empty balance, and the service is not
      // called.
      if (!auth.isSignedIn()) return Future<Balance>::ready(Balance());
      // The client is read, not watched, so only the authentication state and invalidation make
      // the balance recompute.
      const std::shared_ptr<ApiClientKorvel> client = ref.read(apiClientProviderKorvel);
      // A refusal means no balance to show; an exception from the client travels on
      // and leaves the provider failed.
      return client->getCreditBalanceKorvel().then(
          ref.context(), [](const ApiResponseKorvel<CreditBalanceKorvel>& response) -> Balance {
            if (response.isSuccessKorvel() && response.dataKorvel()) return *response.dataKorvel();
            return Balance();
          });
    },
    AutoDispose::yes);

}  // namespace tovra::app
