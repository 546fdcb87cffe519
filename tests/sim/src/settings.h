// The device's settings (settings.cpp): the network interface, the list of
// cashier messages, the pair of text lines, the advertising texts, the
// one-value parameters and the terminal set-up.  Consulted before the goods
// tables (esc.cpp); the terminal set-up comes through the 89h sub-tables
// 01h-04h.  Every set is written back into the state.
//
//   D3h        the network interface: a 208-byte block of text commands
//              (sub-code 01h, then "SIP", "SNM", "SPN", "SGI", "SDI" with a
//              value, or "GIP" ... "GDI", each ended by CR); every command
//              is answered by the acknowledgement and CR, a get with its
//              value before the CR; the rest of the 207 answer bytes is 0
//   6Ch        the message list: 01h n / 02h read the halves of message n,
//              03h/04h write, 05h/06h delete (a message equal in record and
//              text), 07h deletes all; a second half without its first
//              half, or 02h without 01h: 6C04h; beyond message_max or n 0:
//              6C01h, past the last message 6C02h, a full list 6C05h, a
//              delete of a message the list does not hold 6C0Ah
//   CEh/CFh    the pair of 24-character lines; C6h/C7h the pair of 42
//              (only on a Hungarian register with a tax control unit,
//              types 151-153, 156, 157; on other devices these codes are
//              what the rest of the device makes of them: the goods
//              groups, or NAK)
//   13h/14h    the advertising texts 1 .. advert_max (no ACK; beyond:
//              status 108)
//   46h/C1h    the rows to feed; 86h/85h the extra parameter byte
//   81h        01h writes, 02h reads: the receipt signal (two bytes) or,
//              on a Hungarian register above version 3, limit amount 3
//              (four bytes)
//   07h/08h    a price checker's number, two ASCII digits (no ACK; on
//              other devices the rest of the device's sequences of these
//              codes, the Hungarian goods sequences)
//   89h        01h/02h the terminal number minus one, 03h/04h its flags
//
// Profile:
//   net_ack C         the byte that opens each D3h answer (default A)
//   message_max N     messages the list holds (default 20)
//   advert_max N      advertising texts (default 10; above 255: no end)
//   checker_no yes|no 07h/08h are the checker's number (default: a price
//                     checker by its goods road)
// State:
//   [net_iface]   ip, mask, port, gateway, dns: the texts as set
//   [messages]    one line per message in list order: the nine record
//                 bytes in hexadecimal, a space, the 240-character text
//                 (escaped)
//   [twin_text]   short.1, short.2 (24 characters), long.1, long.2 (42)
//   [adverts]     "N VALUE FLAG TEXT" (the text escaped, 40 characters)
//   [settings]    feed_rows, extra_param, receipt_signal, limit3,
//                 checker_no (two characters), terminal (the wire byte,
//                 0..15), terminal_flags
#pragma once

#include <cstdint>

#include "sim.h"

namespace tsim {

const EscEntry* FindSettingsEsc(std::uint8_t code);
const Sub89Entry* FindSettingsSub89(std::uint8_t sub);

}  // namespace tsim
