/*
 * Runs the password-reset request. submit validates with the reset rule, sets busy and clears the
 * last error, then builds a one-off client from the root provider scope and follows its future.
 * The handler then sets either the sent message and emailSent, or an error text, and clears busy.
 * After pageClosed it changes nothing.
 */
#include "app/features_korvel/auth_korvel/forgot_password_controller_korvel.h"

#include "app/core_korvel/providers_korvel/providers_korvel.h"
#include "app/features_korvel/auth_korvel/auth_validation_korvel.h"

namespace tovra::app {

namespace {
const QString kUnableToConnect = QStringLiteral("Unable to connect. Please try again.");
}

ForgotPasswordControllerKorvel::ForgotPasswordControllerKorvel(QObject* parent) : QObject(parent) {}

void ForgotPasswordControllerKorvel::submit(const QString& email) {
  assign(emailError_, resetEmailErrorKorvel(email), &ForgotPasswordControllerKorvel::emailErrorChanged);
  // An invalid address stops here, before busy is set, so no request goes out.
  if (!emailError_.isEmpty()) return;
  assign(busy_, true, &ForgotPasswordControllerKorvel::busyChanged);
  assign(errorMessage_, QString(), &ForgotPasswordControllerKorvel::errorMessageChanged);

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
  // The lambda's copy of client keeps the client alive as long as the handler exists. email is the
  // text as typed, untrimmed, so the sent message shows the address the user entered.
  request.handle(this, [this, client, email](const Result<ApiResponseKorvel<bool>>& outcome) {
    // This returns before any field changes, busy included, so busy stays true.
    if (closed_) return;
    if (outcome.hasError()) {
      assign(errorMessage_, kUnableToConnect, &ForgotPasswordControllerKorvel::errorMessageChanged);
    } else if (outcome.value().isSuccessKorvel()) {
      assign(sentMessage_,
             QStringLiteral("If an account exists for ") + email +
                 QStringLiteral(", we've sent password reset instructions."),
             &ForgotPasswordControllerKorvel::sentMessageChanged);
      assign(emailSent_, true, &ForgotPasswordControllerKorvel::emailSentChanged);
    } else {
      // A refused request that carries no error text of its own shows the connect message.
      assign(errorMessage_, outcome.value().errorTextKorvel().value_or(kUnableToConnect),
             &ForgotPasswordControllerKorvel::errorMessageChanged);
    }
    assign(busy_, false, &ForgotPasswordControllerKorvel::busyChanged);
  });
}

}  // namespace tovra::app
