#include "app/features_korvel/auth_korvel/forgot_password_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

namespace tovra::app {

namespace {
const QString kUnableToConnect = QStringLiteral("Unable to connect. Please try again.");
}

ForgotPasswordControllerKorvel::ForgotPasswordControllerKorvel(QObject* parent) : QObject(parent) {}

void ForgotPasswordControllerKorvel::submit(const QString& email) {
  emailError_ = resetEmailErrorKorvel(email);
  if (!emailError_.isEmpty()) {
    emit changed();
    return;
  }
  busy_ = true;
  errorMessage_.clear();
  emit changed();

  // The client lives exactly as long as its request; deleted from the event loop
  // because the last reference may go inside one of its own reply handlers.
  std::shared_ptr<ApiClientKorvel> client;
  Future<ApiResponseKorvel<bool>> request = futureOf([&] {
    auto* scope = providers::ProviderContainer::root();
    if (!scope) throw std::runtime_error("no provider scope");
    client = std::shared_ptr<ApiClientKorvel>(
        new ApiClientKorvel(scope->read(apiBaseUrlProviderKorvel), scope->read(secureStoreProviderKorvel)),
        [](ApiClientKorvel* c) { c->deleteLater(); });
    return client->requestPasswordResetKorvel(email.trimmed());
  });
  request.handle(this, [this, client, email](const Result<ApiResponseKorvel<bool>>& outcome) {
    if (closed_) return;
    if (outcome.hasError()) {
      errorMessage_ = kUnableToConnect;
    } else if (outcome.value().isSuccessKorvel()) {
      emailSent_ = true;
      sentMessage_ = QStringLiteral("If an account exists for ") + email +
                     QStringLiteral(", we've sent password reset instructions.");
    } else {
      errorMessage_ = outcome.value().errorTextKorvel().value_or(kUnableToConnect);
    }
    busy_ = false;
    emit changed();
  });
}

}  // namespace tovra::app
