#pragma once

#include "app/ClientOptions.h"

namespace pellumo {

// Runs the client as the options say (window, or headless frames and a screenshot) and returns
// the process exit code.
int RunClient(const ClientOptions& options);

}  // namespace pellumo
