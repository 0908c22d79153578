// The console's page, login form, style sheet and script, built into the server from
// server/operator/web/ (server/operator/EmbedAssets.cmake writes them into a source file).
#pragma once

#include <string_view>

namespace pellumo::server {

extern const std::string_view kConsoleHtml;
extern const std::string_view kLoginHtml;
extern const std::string_view kConsoleCss;
extern const std::string_view kConsoleJs;

}  // namespace pellumo::server
