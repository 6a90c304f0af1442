#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <utility>

namespace tovra::app {

// The words of the password-reset screen.
struct ForgotPasswordTextsKorvel {
  Q_GADGET
  QML_VALUE_TYPE(forgotPasswordTexts)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString subheading MEMBER subheading CONSTANT)
  Q_PROPERTY(QString emailLabel MEMBER emailLabel CONSTANT)
  Q_PROPERTY(QString emailHint MEMBER emailHint CONSTANT)
  Q_PROPERTY(QString submit MEMBER submit CONSTANT)
  Q_PROPERTY(QString remember MEMBER remember CONSTANT)
  Q_PROPERTY(QString signIn MEMBER signIn CONSTANT)
  Q_PROPERTY(QString sentHeading MEMBER sentHeading CONSTANT)
  Q_PROPERTY(QString spamNote MEMBER spamNote CONSTANT)
  Q_PROPERTY(QString returnToSignIn MEMBER returnToSignIn CONSTANT)
  Q_PROPERTY(QString quotation MEMBER quotation CONSTANT)
  Q_PROPERTY(QString quotationSource MEMBER quotationSource CONSTANT)

 public:
  QString title = QStringLiteral("Reset Password");
  QString subheading = QStringLiteral("Enter your email and we'll send you a reset link");
  QString emailLabel = QStringLiteral("Email Address");
  QString emailHint = QStringLiteral("you@example.com");
  QString submit = QStringLiteral("Send Reset Link");
  QString remember = QStringLiteral("Remember your password? ");
  QString signIn = QStringLiteral("Sign in");
  QString sentHeading = QStringLiteral("Check Your Email");
  QString spamNote = QStringLiteral("Check your spam folder if you don't see it within a few minutes.");
  QString returnToSignIn = QStringLiteral("Return to Sign In");
  QString quotation = QStringLiteral("\u201CCast all your anxiety on him because he cares for you.\u201D");
  QString quotationSource = QStringLiteral("\u2014 1 Peter 5:7");

  bool operator==(const ForgotPasswordTextsKorvel&) const = default;
};

// The password-reset screen: validates the address on submit and asks the web service
// to send a reset link through a client made for that one request (it does not touch
// the sign-in state). A result that arrives after the page closed changes nothing.
class ForgotPasswordControllerKorvel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tovra::app::ForgotPasswordTextsKorvel texts READ texts CONSTANT)
  Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool emailSent READ emailSent NOTIFY emailSentChanged)
  Q_PROPERTY(QString sentMessage READ sentMessage NOTIFY sentMessageChanged)

 public:
  explicit ForgotPasswordControllerKorvel(QObject* parent = nullptr);

  ForgotPasswordTextsKorvel texts() const { return {}; }
  QString emailError() const { return emailError_; }
  QString errorMessage() const { return errorMessage_; }
  bool busy() const { return busy_; }
  bool emailSent() const { return emailSent_; }
  QString sentMessage() const { return sentMessage_; }

  // Runs in every state (only the button is disabled while busy): each valid submit
  // sends its own request through its own client.
  Q_INVOKABLE void submit(const QString& email);
  // The page has left the navigator: later results are dropped.
  Q_INVOKABLE void pageClosed() { closed_ = true; }

 signals:
  void emailErrorChanged();
  void errorMessageChanged();
  void busyChanged();
  void emailSentChanged();
  void sentMessageChanged();

 private:
  // Sets a field and sends its property's signal when the value is a new one.
  template <typename T>
  void assign(T& field, T value, void (ForgotPasswordControllerKorvel::*changed)()) {
    if (field == value) return;
    field = std::move(value);
    emit(this->*changed)();
  }

  QString emailError_;
  QString errorMessage_;
  QString sentMessage_;
  bool busy_ = false;
  bool emailSent_ = false;
  bool closed_ = false;
};

}  // namespace tovra::app
