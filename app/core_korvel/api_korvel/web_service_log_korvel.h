#pragma once
// The one logging category of the web-service client. Its lines name requests by method
// and path only: never a token, a password or a body.

#include <QLoggingCategory>

namespace tovra {

Q_DECLARE_LOGGING_CATEGORY(lcWebService)

}  // namespace tovra
