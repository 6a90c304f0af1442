#include "app/core_korvel/api_korvel/web_service_log_korvel.h"

namespace tovra {

// Quiet unless asked for (QT_LOGGING_RULES="tovra.webservice.debug=true").
Q_LOGGING_CATEGORY(lcWebService, "tovra.webservice", QtWarningMsg)

}  // namespace tovra
