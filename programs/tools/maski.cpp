// Masks of the raw senders' lines.
#include "programs/tools/maski.h"

#include <string_view>
#include <vector>

#include "frame/hasla.h"
#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/skladnia.h"

namespace {

// Field k of a "$" data line, as a view into it.
std::string_view Pole(const Napis& linia, unsigned k) {
  std::string_view v = linia.Widok().substr(1);
  for (unsigned n = 1; n < k; ++n) {
    std::size_t t = v.find(ZnakOddzielajacyDane);
    if (t == std::string_view::npos) return {};
    v.remove_prefix(t + 1);
  }
  return v.substr(0, v.find(ZnakOddzielajacyDane));
}

// Whether a sequence (code and data fields as the input line writes them)
// carries a cashier password.  A code or a sub-table that cannot be read is
// taken as one: the line is masked rather than shown.
bool SekwencjaZHaslem(std::string_view kod, std::string_view dane) {
  uint8_t k = 0;
  if (!PoprawnaLiczbaTypuByte(kod, &k)) return true;
  if (k == 0xB0 || k == 0xB1) return true;
  if (k != 0x89) return false;
  Napis pierwsza;
  if (!NapisZawieraPoddana(dane, 1, pierwsza)) return true;
  LiczbaSzesciobajtowa n{};
  uint8_t sub = 0;
  if (PoprawnaLiczbaSzesciobajtowa(pierwsza.Widok(), n)) {
    sub = n[0];
  } else if (PoprawnyNapisWCudzyslowie(pierwsza) && !pierwsza.empty()) {
    sub = static_cast<uint8_t>(pierwsza[0]);
  } else {
    return true;
  }
  return sub == 0x25 || sub == 0x26;
}

struct TajnaSekcja {
  uint32_t Linia;
  char Litera;
};
std::vector<TajnaSekcja> TajneSekcje;
uint32_t LiniaDanychWyjscia = 0;  // data lines of the output seen by the mask

// Masks the value of every TAB-separated field starting with the letter,
// from field `od` on.
void ZamaskowaniePolZLitera(Napis& linia, char litera, unsigned od) {
  unsigned pole = 1;
  bool naPoczatku = true, maskowac = false;
  for (std::size_t i = 1; i < linia.size(); ++i) {
    char c = linia[i];
    if (c == ZnakOddzielajacyDane) {
      ++pole;
      naPoczatku = true;
      maskowac = false;
      continue;
    }
    if (naPoczatku) {
      naPoczatku = false;
      maskowac = pole >= od && c == litera;
      continue;
    }
    if (maskowac) linia.UstawZnak(i, '*');
  }
}

}  // namespace

void MaskowanieLiniiSendSequences(Napis& linia, bool wyjscie) {
  if (!wyjscie) {
    if (SekwencjaZHaslem(Pole(linia, 1), Pole(linia, 5))) ZamaskowaniePolaLinii(linia, 5);
    return;
  }
  if (SekwencjaZHaslem(Pole(linia, 2), Pole(linia, 6))) {
    ZamaskowaniePolaLinii(linia, 6);
    ZamaskowaniePolaLinii(linia, 7);
  }
}

char LiteraTajnegoPola(std::string_view mnemonik, bool wOdpowiedzi) {
  struct Wiersz {
    const char* Mnemonik;
    char WZadaniu;
    char WOdpowiedzi;
  };
  static constexpr Wiersz Tablica[] = {
      {"CDW", 'C', 0},
      {"CDR", 0, 'C'},
      {"YWW", 'H', 'H'},
      {"YWR", 'H', 'H'},
  };
  for (const auto& w : Tablica)
    if (mnemonik == w.Mnemonik) return wOdpowiedzi ? w.WOdpowiedzi : w.WZadaniu;
  return 0;
}

void ZapomnienieTajnychSekcji() {
  TajneSekcje.clear();
  LiniaDanychWyjscia = 0;
}

void OznaczenieTajnejSekcji(uint32_t numerLinii, char litera) { TajneSekcje.push_back({numerLinii, litera}); }

void MaskowanieLiniiPushFrames(Napis& linia, bool wyjscie) {
  if (!wyjscie) {
    if (char l = LiteraTajnegoPola(Pole(linia, 1).substr(0, 3), false)) ZamaskowaniePolZLitera(linia, l, 2);
    return;
  }
  if (linia.empty() || linia[0] != ZnakRozpoczynajacyDane) return;
  ++LiniaDanychWyjscia;
  for (const auto& s : TajneSekcje)
    if (s.Linia == LiniaDanychWyjscia) ZamaskowaniePolZLitera(linia, s.Litera, 2);
}
