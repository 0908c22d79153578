// pellumo-verify: recomputes a dollar draw or a slot spin from what the server published and
// says whether the published outcome is the one the seed gives.
//
//   pellumo-verify draw DETAIL.json
//   pellumo-verify slot SPIN.json SEED
//
// DETAIL.json is a saved GET_DOLLAR_WIN_DETAIL answer (the whole envelope or its data), SPIN.json
// a saved SLOT_SUBMIT answer; SEED is the day's seed as 64 hexadecimal characters, or a saved
// SLOT_CONFIG answer of a later day, which reveals it. Exit status: 0 the outcome matches, 1 it
// does not (or cannot match yet: a period not drawn), 2 the input could not be read.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "protocol/wire/WireRecord.h"

namespace pellumo::server {

// `args` without the program name.
int RunVerify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The checks themselves, on parsed answers (the envelope or its data).
int VerifyDraw(const wire::Json& detail, std::ostream& out);
int VerifySlot(const wire::Json& spin, const std::string& seed_hex, std::ostream& out);

std::string VerifyUsage();

}  // namespace pellumo::server
