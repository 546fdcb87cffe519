// The special keyboard of the Hurn register: the PC presses the register's
// keys over TervoESC (F9h), types characters by their decimal codes, walks
// the menu to the editor of the user-data lines, enters a line, reads it
// back (9Dh) and verifies it; before a special function it checks that the
// keyboard hardware is attached (it loops RTS back to DSR) and that the
// register's state allows the function.
//
// No program of the suite calls these services.  While the program setting
// KomunikacjaDlaHurn is 1 (0 in every program), the TervoESC engine runs
// the hardware check before every control sequence and sends nothing when
// the check fails.  Everything here is TervoESC only: under TervoSTX every
// service ends with error 238 and sends nothing.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// Why the special function cannot run: 0 it can, 256 the keyboard's
// hardware was not found, 257 it was found but is not connected properly,
// 258 to 263 a state of the register, 510 while a check runs (and when one
// of its queries failed).
extern int32_t DlaczegoNiemozliwaFunkcjaSpecjalna;
// The special functions need the keyboard's hardware (1, never changed).
extern uint8_t WymaganySprzetDoFunkcjiSpecjalnych;
// The register's module is in fiscal mode (bit 3 of the 9Bh status of the
// last state check).
extern uint8_t StanModulWTrybieFiskalnym;

// A key of the table (01h menu, CR, ESC, "0".."9"); `czekac`: 100 ms after
// it.  0 for a key outside the table (no error, nothing sent).
uint8_t NacisnietoKlawisz(char klawisz, uint8_t czekac);
// A character by its code 0..255: three digits and CR (only the CR waits,
// when asked).
uint8_t WprowadzonoZnak(char znak, uint8_t czekacPoOstatnim);

bool WykrytoHardwareKlawiaturySpecjalnej();
bool KlawiaturaSpecjalnaJestPrawidlowoPodlaczona();
// Checks the keyboard before an exchange; error 57 when it is required and
// not ready.
void WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn();
// The hardware check and the register's state; 1 when a special function
// may be done.
uint8_t MoznaWykonacFunkcjeSpecjalnaDlaKasyHurn();

uint8_t DotartoNaGoreMenu();
uint8_t DotartoDoEdycjiUzytkownika();
// User-data lines 0..9 (a higher number has no key: 0, no error).
uint8_t WprowadzonoLinieDanychUzytkownika(uint8_t numer, const Napis& tekst);
uint8_t OdczytanoLinieDanychUzytkownika(uint8_t numer, Napis& tekst);
uint8_t ZweryfikowanoLinieDanychUzytkownika(uint8_t numer, const Napis& tekst);
