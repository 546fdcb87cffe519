// The register's payment forms (payforms.cpp), consulted before the
// device's own tables (esc.cpp, stx.cpp).
//
// TervoESC: C9h gives the names of forms 1 to 3 (2 on a Hungarian
// register) in one confirmation, 13 bytes each; D7h [m] gives the name of
// form m and C8h [m, 13 bytes] writes it; beyond the last form both answer
// status 15 (error 115).  A Hungarian register answers D7h only from
// program version 4 on or with the tax control unit, and then keeps its
// third form as D7h [1] and C8h [0]; older Polish registers (types below
// 116) refuse D7h with NAK.  TervoSTX: "YPR" M gives M, N and the further
// fields of the register's level (X; X r s; X r s t u), "YPW" writes N and
// whatever further fields come; beyond the last form result code 12 naming M.
//
// State:
//   [payforms]     one line per form: "M key=value ..." (values escaped,
//                  spaces as \s): n name, X, r, s, t, u the further values
//                  (absent: the level's default, 1, 0, 0, empty, 0)
// Profile:
//   payform_count N   the last form (default 4)
//   payform_level L   0, 1, 3 or 5: the further fields "YPR" gives (default 5)
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindPayFormsEsc(std::uint8_t code);
const StxEntry* FindPayFormsStx(const std::string& mnemonic);

}  // namespace tsim
