// The TervoESC codes the programs send, by device kind, and the devices on
// which a program refuses its codes because the device gives them another
// layout.
//
// A device understands one meaning of a code.  Where two families of
// programs would send one code with two layouts to one kind of device, the
// family that the device kind belongs to keeps the code there and the
// other family's programs end with error 25 before they send anything to
// such a device.  The list of uses below is what the programs send; the
// refusals are taken from the same list, so the two cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Data byte 1 does not tell this use apart from others of its code.
inline constexpr int16_t KazdyPodkod = -1;
// The count depends on the data (a key record of 1 to 7 bytes).
inline constexpr uint8_t ZmiennaLiczba = 0xFF;

// A device kind, read from the device record (no exchange).
using RodzajUrzadzeniaESC = bool (*)();

// One use of a TervoESC code by one family of programs.
struct UzycieKoduESC {
  const char* Rodzina;   // what the code means to the family
  const char* Programy;  // the programs that send it, separated by spaces; "" the link itself
  uint8_t Kod;
  int16_t Podkod;        // data byte 1 where it tells the uses apart, else KazdyPodkod
  uint8_t Potwierdzenie, Wyslane, Odpowiedz;
  RodzajUrzadzeniaESC Zasieg;  // the devices it is sent to; nullptr: every TervoESC device
};

// A program that does not send its codes to a kind of device.
struct OdmowaKoduESC {
  const char* Program;
  RodzajUrzadzeniaESC Rodzaj;
};

std::span<const UzycieKoduESC> UzyciaKodowESC();
std::span<const OdmowaKoduESC> OdmowyKodowESC();

// The program has refusal rows (it asks for the device's kind before its
// work).
bool ProgramZOdmowamiKodow(std::string_view program);
// The program refuses the device of the record.
bool ProgramOdmawiaUrzadzeniu(std::string_view program);
// Before the program's work: under TervoESC the device is identified and a
// device the program refuses ends the run with error 25.  True when the
// work must not run (refused, or the identification failed).
bool OdmowaKodowDlaProgramu(std::string_view program);

// Two uses of one code with two layouts, both sent to the device of the
// record.
struct KolizjaKoduESC {
  const UzycieKoduESC* A;
  const UzycieKoduESC* B;
};
// The overlaps left open, by program and kind (programs that cannot know
// the device's kind before they send).
std::span<const OdmowaKoduESC> NakladaniaOtwarteKodowESC();
// The clashes on the device of the record, at most `max` of them into
// `cel`; their number.  `zOdmowami` false leaves the refusals out (the
// clashes the refusals settle); `zOtwartymi` true passes over the overlaps
// left open.
std::size_t KolizjeKodowNaUrzadzeniu(KolizjaKoduESC* cel, std::size_t max, bool zOdmowami = true,
                                     bool zOtwartymi = false);
