// WrNetworks, RdNetworks, DelNetworks: the register's network definitions
// over TervoSTX, each found by its name (A): a flag (B), with B = 0 two to
// five address texts (C-G), and a key (H), a secret that is written and
// never read back.
//
// The writer and the deleter go through every line; a line that fails its
// checks or that the device refuses is not the end, but the run ends with
// the first such line's error (its line and field in the report), so that
// no failure reads as success.  A transport failure ends the run at once.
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

constexpr uint8_t BladFormatu = 11;
constexpr uint8_t BladOdpowiedzi = 23;

struct Dlugosc {
  std::size_t Od, Do;
};
constexpr Dlugosc DlugoscNazwy{1, 32}, DlugoscAdresu{7, 15}, DlugoscKlucza{8, 64};

// Field k of the line, present with a length in the range.
bool PoleODlugosci(const Wiersz& w, uint32_t k, Dlugosc d, Napis& cel) {
  return w.PoleTekstowe(k, cel) && cel.size() >= d.Od && cel.size() <= d.Do;
}

bool Flaga(const Wiersz& w, uint8_t* b) {
  Napis p;
  if (!w.PoleTekstowe(2, p)) return false;
  auto f = std::make_unique<TFraMeString>();
  f->UstawTekst(p.Widok());
  if (!FrameStringContainsBitNumber(f.get())) return false;
  *b = static_cast<uint8_t>(f->value);
  return true;
}

// A definition line as it is sent: fields 1 to 8, those left out empty.
struct LiniaSieci {
  Napis Pola[8];
};

// Name and flag; with B = 0 C and D, then E, F, G, H as far as each is
// present with its length (with B = 1 only H).
bool Definicja(Wiersz& w, LiniaSieci& l) {
  uint8_t b = 0;
  if (!PoleODlugosci(w, 1, DlugoscNazwy, l.Pola[0]) || !Flaga(w, &b)) return false;
  w.PoleTekstowe(2, l.Pola[1]);
  uint32_t k = 3;
  if (b == 0) {
    if (!PoleODlugosci(w, 3, DlugoscAdresu, l.Pola[2]) || !PoleODlugosci(w, 4, DlugoscAdresu, l.Pola[3])) return false;
    for (k = 5; k <= 7 && PoleODlugosci(w, k, DlugoscAdresu, l.Pola[k - 1]); ++k) {
    }
    for (uint32_t i = k; i <= 7; ++i) l.Pola[i - 1].Wyczysc();
  }
  if (k == 8 || b == 1) {
    if (!PoleODlugosci(w, 8, DlugoscKlucza, l.Pola[7])) l.Pola[7].Wyczysc();
  }
  return true;
}

bool Nazwa(Wiersz& w) {
  Napis p;
  return PoleODlugosci(w, 1, DlugoscNazwy, p);
}

// "YWW": A, B, then the further fields the line gives.
constexpr PoleZadania ZadanieZapisu[] = {
    ZWartosci('A', 0, 0, 1),           ZWartosci('B', 0, 1, 2),           Niepuste(ZWartosci('C', 0, 2, 3)),
    Niepuste(ZWartosci('D', 0, 3, 4)), Niepuste(ZWartosci('E', 0, 4, 5)), Niepuste(ZWartosci('F', 0, 5, 6)),
    Niepuste(ZWartosci('G', 0, 6, 7)), Niepuste(ZWartosci('H', 0, 7, 8)),
};
constexpr PoleZadania ZadanieNazwy[] = {ZLinii('A', 0, 1)};

void Zapis(const Wiersz&, const LiniaSieci& l) {
  std::string_view wartosci[8];
  for (std::size_t i = 0; i < 8; ++i) wartosci[i] = l.Pola[i].Widok();
  WykonanoZadanieZTabeli("YWW", ZadanieZapisu, {{}, wartosci});
}

// Every line handled; the first failure comes back at the end; a
// transport failure ends the run (it matches no rule).
constexpr Odmowa KazdaOdmowaPominieta[] = {{KazdaOdmowa, Skutek::Pominiecie}};

OpisPetli KazdaLinia(bool (*sprawdzenie)(Wiersz&) = nullptr) {
  return {.Reguly = KazdaOdmowaPominieta,
          .Sprawdzenie = sprawdzenie,
          .BladBezPierwszejLinii = BladFormatu,
          .Porazka = PorazkaLinii::KazdaLiniaPierwszaPorazkaNaKoniec};
}

}  // namespace

void Praca_WrNetworks() { PetlaPoLiniach<LiniaSieci>(KazdaLinia(), Definicja, Zapis); }

void Praca_DelNetworks() {
  PetlaPoLiniach(KazdaLinia(Nazwa), [](const Wiersz& w) {
    WykonanoZadanieZTabeli("YWD", ZadanieNazwy, {w.Linia.Widok(), {}});
  });
}

void Praca_RdNetworks() {
  static constexpr PoleZadania Zadanie[] = {ZWartosci('A', 0, 0)};
  LiniaOdlozona odlozona;
  PrzejsciePoLancuchu({}, [&](const Napis& poprzedni, Napis& klucz) {
    if (!odlozona.Zapisano()) return false;
    const std::string_view wartosci[] = {poprzedni.Widok()};
    if (!WykonanoZadanieZTabeli("YWR", Zadanie, {{}, wartosci})) return false;
    auto pola = std::make_unique<TFraMeString[]>(7);
    if (!PoleOdpowiedzi('A', &pola[0])) return false;
    if (pola[0].length == 0) return false;
    klucz.Ustaw(pola[0].Widok());
    UstawienieBledu(BladOdpowiedzi);
    if (!PoleOdpowiedzi('B', &pola[1]) || !FrameStringContainsBitNumber(&pola[1])) {
      UstawienieBledu(BladOdpowiedzi);
      return false;
    }
    Napis linia;
    DolaczenieTekstuUrzadzeniaDoLinii(linia, pola[0].Widok());
    if (pola[1].value == 1) {
      NumerBledu = 0;
      linia.Dolacz("\t1");
      odlozona.Odloz(linia);
      return true;
    }
    if (!PoleOdpowiedzi('C', &pola[2]) || !PoleOdpowiedzi('D', &pola[3])) return false;
    NumerBledu = 0;
    // A definition without one each of E, F and G gives no line.
    for (char l : {'E', 'F', 'G'})
      if (IlePolOdpowiedzi(l) != 1) return true;
    for (std::size_t i = 4; i < 7; ++i) PoleOdpowiedzi(static_cast<char>('A' + i), &pola[i]);
    linia.Dolacz("\t0");
    for (std::size_t i = 2; i < 7; ++i) {
      linia.Dolacz('\t');
      DolaczenieTekstuUrzadzeniaDoLinii(linia, pola[i].Widok());
    }
    odlozona.Odloz(linia);
    return true;
  });
}
