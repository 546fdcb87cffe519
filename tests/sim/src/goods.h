// The device's goods database and configuration-byte groups: the TervoESC
// sequences and TervoSTX article commands that read, write and delete goods,
// and the sequences of the configuration groups.  Consulted before the
// device's own tables (esc.cpp, stx.cpp).
//
// Fixture keys (profile):
//   goods_kind old|gen2|wib|psd|n34|hu|chk_pl|chk_hu
//                       the goods road of the device (default: by its type)
//   refuse_codes HEX    sequences the device answers with NAK
//   seq6b2 yes|no       the name continuation 6Bh (default: yes on n34)
//   max_plu N           the highest PLU it can hold
//   next_plu_skew N     (fault) the next PLU it reports is the PLU + N
//   adr_field.X TEXT    (fault) field X of every "ADR" answer holds TEXT
//   adr_plu_skew N      (fault) an "ADR" answer's field A is the PLU + N
//   conf_groups N       configuration groups held (default 4)
//   conf_generic yes|no the generic group sequences DFh, DEh (default yes)
// State: [goods] one line per goods, "PLU key=value ..." (values escaped,
// spaces as \s): among them s= the scale (87h, 88h; 1 when absent), nb= the
// name byte (E6h answer byte 1; 0 when absent), N= the TervoSTX scale and
// P= the TervoSTX linked goods ("ADW" with A and only N or only P changes
// that field alone; N outside 1..255 is refused with code 12 and the bare
// letter N; P 0 unlinks), G= the lock flag (A4h; "ADW" with A and only G
// changes it alone); [confbytes] "G B1 B2 B3" in hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindGoodsEsc(std::uint8_t code);
const StxEntry* FindGoodsStx(const std::string& mnemonic);
// The device takes the goods road of a price checker.
bool IsPriceChecker(Session& s);
// The goods whose main barcode this is (78h reads it, "ADR" H).
std::optional<std::uint32_t> GoodsOfMainBarcode(Session& s, std::uint64_t code);

}  // namespace tsim
