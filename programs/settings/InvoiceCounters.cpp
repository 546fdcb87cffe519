// RdInvoiceCounters, WrInvoiceCounters: the register's invoice counters
// over TervoSTX, two whole numbers (A, B) and two texts (C, D).
#include <cstdio>
#include <memory>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/settings/ustawieniastx.h"
#include "programs/stx.h"
#include "link/zadania.h"

namespace {

// Reads the invoice counters with one "ICR" exchange into a single output line, or sends those of
// the first data line with "ICW". Both directions begin with the same refusal check and stop there
// when it applies.
constexpr uint8_t BladFormatu = 11;
constexpr uint8_t BladOdpowiedzi = 23;

constexpr Pole PolaLicznikow[] = {Pole::Tekst, Pole::Tekst};

bool JestD(Wiersz& w) {
  Napis d;
  return w.PoleTekstowe(4, d);
}

// A, B and D as written; an empty or missing C stands for "000000".
constexpr PoleZadania Zadanie[] = {ZLinii('A', 0, 1), ZLinii('B', 0, 2), ZWartosci('C', 0, 0, 3), ZLinii('D', 0, 4)};

}  // namespace

void Praca_RdInvoiceCounters() {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "ICR", {})) return;
  // Set in advance so that each early return below leaves error 23; it is cleared only once all
  // four fields have passed.
  UstawienieBledu(BladOdpowiedzi);
  auto pola = std::make_unique<TFraMeString[]>(4);
  for (std::size_t i = 0; i < 4; ++i)
    if (!PoleOdpowiedzi(static_cast<char>('A' + i), &pola[i])) return;
  // Only A and B must be numbers, and their value is used only after this check.
  for (std::size_t i = 0; i < 2; ++i)
    if (!FrameStringContainsIntNumber(&pola[i], 0, false)) return;
  NumerBledu = 0;
  // Two 32-bit numbers take at most 10 digits each, so with two TABs and the terminator 23 bytes
  // are enough.
  char t[32];
  std::snprintf(t, sizeof t, "%u\t%u\t", pola[0].value, pola[1].value);
  Napis linia(t);
  DolaczenieTekstuUrzadzeniaDoLinii(linia, pola[2].Widok());
  linia.Dolacz('\t');
  DolaczenieTekstuUrzadzeniaDoLinii(linia, pola[3].Widok());
  ZapisanoLinieJakOdebrana(linia);
}

void Praca_WrInvoiceCounters() {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  // The check demands field 4, while field 3 may be missing.
  PierwszaLiniaDoZapisu({.Pola = PolaLicznikow, .Sprawdzenie = JestD, .BladBezPierwszejLinii = BladFormatu},
                        [](const Wiersz& w) {
                          Napis c;
                          if (!w.PoleTekstowe(3, c)) c.Ustaw("000000");
                          // A view into c, which therefore has to live until the request call
                          // returns.
                          const std::string_view wartosci[] = {c.Widok()};
                          WykonanoZadanieZTabeli("ICW", Zadanie, {w.Linia.Widok(), wartosci});
                        });
}
