#pragma once
// The one logging category of the views and of their start-up ("tovra.views"): the
// window, the loading of the application logic and the application's own view layer.
// Warnings show by default; debug lines only when asked for, e.g. with
// QT_LOGGING_RULES="tovra.views.debug=true". Capture, speech and the web service keep
// categories of their own.

#include <QLoggingCategory>

namespace tovra {
Q_DECLARE_LOGGING_CATEGORY(lcViews)
}  // namespace tovra
