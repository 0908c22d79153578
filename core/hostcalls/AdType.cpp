/*
 * Decides from a format's text which configuration switches must be on before it may be shown.
 */
#include "core/hostcalls/AdType.h"

#include "protocol/wire/AdBannerConfig.h"

namespace pellumo {

bool AdTypeGateOpen(AdType type, const wire::AdBannerConfig& config) {
  const EnumText<AdType>* row = FindEnumText(type);
  // A value without a row in the table counts as closed.
  if (!row) return false;
  const std::string_view text = row->name;
  const auto has = [text](std::string_view part) { return text.find(part) != std::string_view::npos; };
  if (has("card") && type != AdType::main_card && config.isOpenCardAd == 0) return false;
  if (has("int") && type != AdType::open_int) {
    if (config.isOpenIntAd == 0) return false;
    // Asked only for texts containing "int", so exittip_card depends on isOpenCardAd alone.
    if (has("exit") && config.isOpenExitAd == 0) return false;
  }
  return true;
}

}  // namespace pellumo
