/*
 * Returns at the first failed check, so "a" and "b" without a linked account yield only the
 * ACCOUNT_NOT_EMAIL text.
 */
#include "cashout/WithdrawAccount.h"

#include "core/util/Constant.h"

namespace pellumo {

std::string CheckWithdrawAccount(const std::string& account, const std::string& again, int64_t socialId) {
  if (account.empty()) return Constant::ACCOUNT_NOT_NULL;
  if (account.find('@') == std::string::npos) return Constant::ACCOUNT_NOT_EMAIL;
  if (account != again) return Constant::ACCOUT_NOT_SAME;
  if (socialId == 0) return Constant::MUST_LOGIN_FB;
  return "";
}

}  // namespace pellumo
