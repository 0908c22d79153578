#pragma once

namespace pellumo {

// The startup screen's and the login dialog's panel classes.
void RegisterStartupComponents();

}  // namespace pellumo
