// Data-file lines and the output header.
#include "frame/linie.h"

#include <unistd.h>

#include <cstring>

#include "frame/bledy.h"
#include "frame/bufodczyt.h"
#include "frame/message.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/msgqueue.h"
#include "link/parametr.h"

Napis KoniecLiniiTekstu("\r\n");

bool ZnakLamiacyLinie(char c) {
  return c == '\t' || c == '\r' || c == '\n' || c == '\0' || KoniecLiniiTekstu.Widok().find(c) != std::string_view::npos;
}

void DolaczenieTekstuUrzadzeniaDoLinii(Napis& linia, std::string_view tekst, ZeroWTekscie zero) {
  for (char c : tekst) {
    if (c == '\0' && zero == ZeroWTekscie::NicNieDodaje) continue;
    linia.Dolacz(ZnakLamiacyLinie(c) ? ' ' : c);
  }
}

void OczyszczenieTekstuZUrzadzenia(char* tekst, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (ZnakLamiacyLinie(tekst[i])) tekst[i] = ' ';
}

void OczyszczenieTekstuZUrzadzenia(Napis& tekst) { OczyszczenieTekstuZUrzadzenia(tekst.Bufor(), tekst.size()); }
uint8_t OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 1;
uint8_t OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = 0;
uint8_t OdczytanaLiniaBylaZaDluga = 0;
uint8_t OdczytanaLiniaBladOdczytu = 0;
uint8_t LicznikLiniiNaglowkaZPlikuWejsciowego = 0;

namespace {

// Tells the server how far the run has got, when a queue is bound and the
// count is due.
void SygnalizacjaLicznikaDoSerwera(char kod, int32_t licznik, uint32_t coIle, const char* zakonczenie) {
  if (GetMsgID_() == 0 || coIle == 0 || licznik <= 0 || static_cast<uint32_t>(licznik) % coIle != 0) return;
  MsgToServer_(kod, licznik);
  if (DebugowacDzialanieFunkcji)
    Printf(0, "%s%s%s%d%s", "###DRIVER: ", NazwaFunkcji, ", PID=", static_cast<int32_t>(getpid()), zakonczenie);
}

// The end-of-line sequence at `z` (its first byte matched already); the
// usual one or two bytes are compared without a call.
inline bool ResztaKonca(const unsigned char* z, std::string_view koniec) {
  if (koniec.size() == 1) return true;
  if (koniec.size() == 2) return z[1] == static_cast<unsigned char>(koniec[1]);
  return std::memcmp(z, koniec.data(), koniec.size()) == 0;
}

// n bytes from `z` to `cel`: in pieces of 16, 8 or 4 bytes, the last piece
// overlapping the one before, no byte read or written beyond the n (a
// short line is where the string routines cost most).
inline void KopiaLinii(char* cel, const unsigned char* z, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 <= n; i += 16) std::memcpy(cel + i, z + i, 16);
    std::memcpy(cel + n - 16, z + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(cel, z, 8);
    std::memcpy(cel + n - 8, z + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(cel, z, 4);
    std::memcpy(cel + n - 4, z + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) cel[i] = static_cast<char>(z[i]);
  }
}

// A line's text, gathered piece by piece into a text's buffer: the length
// counts every byte, also those past what the buffer holds, so that the
// one bound of a line's length is checked once, on the whole line.
class TekstLinii {
 public:
  explicit TekstLinii(Napis& cel) : cel_(cel) {}
  void Dopisz(const unsigned char* z, std::size_t n) {
    if (dlugosc_ < Napis::Pojemnosc) {
      const std::size_t wolne = Napis::Pojemnosc - dlugosc_;
      KopiaLinii(cel_.Bufor() + dlugosc_, z, n < wolne ? n : wolne);
    }
    dlugosc_ += n;
  }
  std::size_t Dlugosc() const { return dlugosc_; }
  // A line longer than this is malformed: nothing of it is used.
  bool ZaDluga() const { return dlugosc_ > MaksymalnaDlugoscNapisu; }
  void Koniec(bool bezTekstu) { cel_.UstawDlugosc(bezTekstu ? 0 : dlugosc_); }

 private:
  Napis& cel_;
  std::size_t dlugosc_ = 0;
};

// The bytes of a line that did not lie whole in the block: they are taken
// from the block reader's buffer block by block, and the end-of-line
// sequence is matched byte by byte: on a mismatch the pending bytes go into
// the text and matching starts afresh with the next byte.  True when the
// end of the line was met.
[[gnu::noinline]] bool LiniaZBlokow(int plik, std::string_view koniec, TekstLinii& linia) {
  static unsigned char oczekujace[DlugoscBuforaNapisu];  // the end sequence matched so far (one run at a time)
  std::size_t dopasowane = 0;
  bool koniecLinii = false;
  while (!koniecLinii && !OdczytanaLiniaBladOdczytu) {
    const unsigned char* dane = nullptr;
    const ssize_t ile = BuforOdczytuPodglad(plik, &dane);
    if (ile <= 0) {  // the end of the file, or a failed read
      if (ile < 0) OdczytanaLiniaBladOdczytu = 1;
      break;
    }
    OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 0;
    const std::size_t n = static_cast<std::size_t>(ile);
    std::size_t i = 0;
    for (; i < n; ++i) {
      if (dopasowane == 0) {
        // Plain bytes up to the next possible start of the end of the line
        // go into the text in one piece.
        const void* z = koniec.empty() ? nullptr : std::memchr(dane + i, static_cast<unsigned char>(koniec[0]), n - i);
        const std::size_t do_ = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - dane) : n;
        if (do_ > i) {
          linia.Dopisz(dane + i, do_ - i);
          i = do_;
          if (i == n) break;
        }
        // The whole end sequence follows in the block.
        if (i + koniec.size() <= n && ResztaKonca(dane + i, koniec)) {
          i += koniec.size();
          koniecLinii = true;
          break;
        }
      }
      const unsigned char bajt = dane[i];
      if (bajt != static_cast<unsigned char>(koniec[dopasowane])) {  // only after the first byte of the end
        oczekujace[dopasowane] = bajt;
        linia.Dopisz(oczekujace, dopasowane + 1);
        dopasowane = 0;
        continue;
      }
      oczekujace[dopasowane] = bajt;
      if (dopasowane + 1 == koniec.size()) {
        koniecLinii = true;
        ++i;
        break;
      }
      ++dopasowane;
    }
    BuforOdczytuZuzyj(plik, i);
  }
  if (!koniecLinii && dopasowane) linia.Dopisz(oczekujace, dopasowane);
  return koniecLinii;
}

// The rest of a line's read after the common case: the line did not lie
// whole in the block, or it is over the limit, or it is a line of the
// comments file, or the file could not be read.
bool KoniecCzytaniaLinii(int plik, Napis& tekst, char znak, bool* bezZnaku, TypDaneLiniiDoRaportu* d,
                         TekstLinii& linia, bool wBloku);

// Reads one line.  When `znak` is not 0 and the line begins with it, the
// text is stored without it and *bezZnaku tells so (the data and header
// readers drop their mark without moving the text again).  True when the
// line was not empty; the report keeps the line whole.
[[gnu::always_inline]] inline bool CzytanieLinii(int plik, Napis& tekst, char znak, bool* bezZnaku) {
  OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = 0;
  OdczytanaLiniaBylaZaDluga = 0;
  OdczytanaLiniaBladOdczytu = 0;
  auto& r = DaneKompletneDoRaportu;
  const bool komentarze = PlikKomentarzy != -1 && plik == PlikKomentarzy;
  TypDaneLiniiDoRaportu* d = nullptr;
  if (!komentarze) {
    if (plik == PlikWejsciowy) {
      r.Wejscie.Linie++;
      d = &r.Wejscie;
    } else {
      if (plik == r.OstatniPlik)
        r.Inny.Linie++;
      else
        r.Inny.Linie = 1;
      d = &r.Inny;
    }
  }
  // The line whole goes into the report's text, and without its mark into
  // the caller's (from the block when the line lies whole in it, else from
  // the report's text); a line of the comments file straight into the
  // caller's.
  TekstLinii linia(d ? d->Tekst : tekst);

  const std::string_view koniec = KoniecLiniiTekstu.Widok();
  // The common case: the whole line and its end lie in the block.
  bool wBloku = false;
  if (!koniec.empty()) {
    const unsigned char* dane = nullptr;
    bufor_odczytu::BuforOdczytu* bufor = nullptr;
    const ssize_t ile = BuforOdczytuPodgladSzybki(plik, &dane, &bufor);
    if (ile < 0) OdczytanaLiniaBladOdczytu = 1;  // not tried again below: the failure stands
    if (ile > 0) {
      const std::size_t n = static_cast<std::size_t>(ile);
      const void* z = std::memchr(dane, static_cast<unsigned char>(koniec[0]), n);
      const std::size_t p = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - dane) : n;
      if (z != nullptr && p + koniec.size() <= n && ResztaKonca(dane + p, koniec)) {
        linia.Dopisz(dane, p);
        if (bufor != nullptr)
          bufor->poczatek += p + koniec.size();
        else
          BuforOdczytuZuzyj(plik, p + koniec.size());
        wBloku = true;
        if (d && !linia.ZaDluga()) {
          // Both copies from the block: the report's text is not read back.
          const std::size_t pomin = znak != 0 && p > 0 && dane[0] == static_cast<unsigned char>(znak) ? 1 : 0;
          KopiaLinii(tekst.Bufor(), dane + pomin, p - pomin);
          tekst.UstawDlugosc(p - pomin);
          d->Tekst.UstawDlugosc(p);
          OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = p == 0;
          OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 1;
          d->NumerPola = 0;
          r.OstatniPlik = static_cast<uint8_t>(plik < 0 || plik > 254 ? 255 : plik);
          if (bezZnaku) *bezZnaku = pomin != 0;
          return p != 0;
        }
      }
    }
  }
  return KoniecCzytaniaLinii(plik, tekst, znak, bezZnaku, d, linia, wBloku);
}

[[gnu::noinline]] bool KoniecCzytaniaLinii(int plik, Napis& tekst, char znak, bool* bezZnaku,
                                           TypDaneLiniiDoRaportu* d, TekstLinii& linia, bool wBloku) {
  bool koniecLinii = wBloku;
  if (!wBloku && !OdczytanaLiniaBladOdczytu) koniecLinii = LiniaZBlokow(plik, KoniecLiniiTekstu.Widok(), linia);

  const bool zaDluga = linia.ZaDluga();
  if (OdczytanaLiniaBladOdczytu) {
    // What was read of a line before a failed read is not a line.
    koniecLinii = false;
  } else if (zaDluga) {
    OdczytanaLiniaBylaZaDluga = 1;
    OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 0;
  } else if (koniecLinii) {
    OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = linia.Dlugosc() == 0;
    OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 1;
  }
  linia.Koniec(OdczytanaLiniaBladOdczytu || zaDluga);
  if (d) {
    d->NumerPola = 0;
    DaneKompletneDoRaportu.OstatniPlik = static_cast<uint8_t>(plik < 0 || plik > 254 ? 255 : plik);
  }

  const Napis& cala = d ? d->Tekst : tekst;
  const std::size_t n = cala.size();
  const std::size_t pomin = znak != 0 && n > 0 && cala.c_str()[0] == znak ? 1 : 0;
  if (d) {
    KopiaLinii(tekst.Bufor(), reinterpret_cast<const unsigned char*>(cala.c_str()) + pomin, n - pomin);
    tekst.UstawDlugosc(n - pomin);
  } else if (pomin) {
    tekst.Ustaw(tekst.Widok().substr(1));
  }
  if (bezZnaku) *bezZnaku = pomin != 0;
  return n != 0;
}

// A line of the kind `znak`, comments and empty lines passed over; inside
// the library without a call of its own.
[[gnu::always_inline]] inline bool KonkretnaLinia(int plik, char znak, Napis& tekst, uint8_t* zlyFormat) {
  for (;;) {
    bool bezZnaku = false;
    if (CzytanieLinii(plik, tekst, znak, &bezZnaku)) {
      if (bezZnaku) break;
      if (tekst[0] == ZnakRozpoczynajacyKomentarz) continue;
      tekst.Wyczysc();
      if (zlyFormat) *zlyFormat = 1;
      return false;
    }
    if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
    // End of file; a line over the limit and a failed read are errors.
    if (zlyFormat) *zlyFormat = OdczytanaLiniaBylaZaDluga || OdczytanaLiniaBladOdczytu ? 1 : 0;
    return false;
  }
  if (zlyFormat) *zlyFormat = 0;
  return true;
}

}  // namespace

bool OdczytanoZPlikuLinie(int plik, Napis& tekst) { return CzytanieLinii(plik, tekst, 0, nullptr); }

bool OdczytanoZPlikuKonkretnaLinie(int plik, char znak, Napis& tekst, uint8_t* zlyFormat) {
  return KonkretnaLinia(plik, znak, tekst, zlyFormat);
}

bool OdczytanoZPlikuLinieDanych(int plik, Napis& tekst, uint8_t* zlyFormat) {
  if (!KonkretnaLinia(plik, ZnakRozpoczynajacyDane, tekst, zlyFormat)) return false;
  if (plik == PlikWejsciowy && LicznikLiniiNaglowkaZPlikuWejsciowego > 2) {
    auto& w = DaneKompletneDoRaportu.Wejscie;
    w.LinieDanych++;
    SygnalizacjaLicznikaDoSerwera('L', w.LinieDanych, CoIleSygnalizowacLicznikOdczytanychLiniiDanychZPlikuWejsciowego,
                                  " poslal komunikat LINES do Serwera ###\n");
  }
  return true;
}

bool OdczytanoZPlikuLinieNaglowka(int plik, Napis& tekst, uint8_t* zlyFormat) {
  if (!KonkretnaLinia(plik, ZnakRozpoczynajacyNaglowek, tekst, zlyFormat)) return false;
  if (plik == PlikWejsciowy && LicznikLiniiNaglowkaZPlikuWejsciowego < 255) LicznikLiniiNaglowkaZPlikuWejsciowego++;
  return true;
}

bool ZapisanoDoPlikuLinie(int plik, const char* tekst) {
  if (!ZapisanoMoim_fprintfWTrybieTekstowym(plik, tekst)) return false;
  if (plik == PlikWyjsciowy) DaneKompletneDoRaportu.Wyjscie.Linie++;
  return true;
}

namespace {

constexpr uint8_t BladZapisuWyjscia = 17;

bool ZapisanoZBledem(bool zapisano) {
  if (!zapisano) UstawienieBleduJesliBrak(BladZapisuWyjscia);
  return zapisano;
}

}  // namespace

bool ZapisanoLinieTekstuWyjscia(const char* linia) { return ZapisanoZBledem(ZapisanoDoPlikuLinie(PlikWyjsciowy, linia)); }

bool ZapisanoLinieWyjscia(const char* linia) { return ZapisanoZBledem(ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, linia)); }

bool ZapisanoDoPlikuNaglowek(int plik) {
  const bool wyjscie = plik == PlikWyjsciowy;
  if (wyjscie && (!PisacNaglowekDoPlikuWyjsciowego || ZapisanoJuzNaglowekDoPlikuWyjsciowego)) return true;
  // The three lines land whole or not at all in the output.
  int64_t przed = -1;
  if (wyjscie && !ZanotowanoDlugoscPliku(plik, &przed)) przed = -1;
  for (const auto& linia : LinieNaglowka) {
    Napis l("#");
    l.Dolacz(linia.Widok());
    if (!ZapisanoDoPlikuLinie(plik, l.c_str())) {
      if (przed >= 0) ObcietoPlikDoDlugosci(plik, przed);
      return false;
    }
  }
  if (wyjscie) ZapisanoJuzNaglowekDoPlikuWyjsciowego = 1;
  return true;
}

namespace {

// The header that waits for the first data line of the output; false
// (error 17) when it cannot be written.
bool NaglowekPrzedDanymi(int plik) {
  if (plik != PlikWyjsciowy || !PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane) return true;
  PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 0;
  if (ZapisanoDoPlikuNaglowek(plik)) return true;
  UstawienieBledu(17);
  return false;
}

// A data line as it is written: the mark, the text with its numbers
// reformatted for TervoSTX.
Napis LiniaDanychDoZapisu(const char* tekst) {
  Napis linia(tekst);
  if (TypProtokoluTransmisji == ProtokolTervoSTX && KonwertowacPlikiDlaProtokoluTervoSTX) {
    const uint16_t bezWypelnienia = 0xFFFF;
    KonwertowanieKompletnegoNapisuMiedzyProtokolamiTransmisji(linia, ProtokolTervoSTX, &bezWypelnienia, 1);
  }
  linia.Poprzedz("$");
  return linia;
}

// The counts and the server's message after a data line has been written.
void PoZapisieLiniiDanych(int plik) {
  if (plik != PlikWyjsciowy) return;
  auto& w = DaneKompletneDoRaportu.Wyjscie;
  w.Linie++;
  w.LinieDanych++;
  SygnalizacjaLicznikaDoSerwera('O', w.LinieDanych, CoIleSygnalizowacLicznikZapisanychLiniiDanychDoPlikuWyjsciowego,
                                " poslal komunikat OUTLINES do Serwera ###\n");
}

}  // namespace

bool ZapisanoDoPlikuLinieDanych(int plik, const char* tekst) {
  if (!NaglowekPrzedDanymi(plik)) return false;
  const Napis linia = LiniaDanychDoZapisu(tekst);
  if (!ZapisanoMoim_fprintfWTrybieTekstowym(plik, linia.c_str())) return false;
  PoZapisieLiniiDanych(plik);
  return true;
}

bool ZapisLiniiDanych::Dodano(const char* tekst) {
  if (!NaglowekPrzedDanymi(plik_)) return false;
  const Napis linia = LiniaDanychDoZapisu(tekst);
  // As the line writer writes it: the text and the end-of-line sequence.
  tekst_.append(linia.c_str(), ::strnlen(linia.c_str(), MaksymalnaDlugoscNapisu));
  tekst_.append(KoniecLiniiTekstu.Widok());
  konce_.push_back(tekst_.size());
  return tekst_.size() < RozmiarKawalka || Zapisano();
}

bool ZapisLiniiDanych::Zapisano() {
  bool ok = true;
  // In one write only where the file ends at the position of the writes
  // and no server counts the lines as they go.
  int64_t przed = -1, dlugosc = -1;
  const bool kawalkiem = konce_.size() > 1 && GetMsgID_() == 0 && PrzesunietoWskaznikPliku(plik_, 1, 0, &przed) &&
                         ZanotowanoDlugoscPliku(plik_, &dlugosc) && przed == dlugosc;
  if (kawalkiem && OdczytanoLubZapisanoDoPliku(1, plik_, tekst_.data(), tekst_.size())) {
    for (std::size_t i = 0; i < konce_.size(); ++i) PoZapisieLiniiDanych(plik_);
  } else {
    // Line by line, from where the piece began: the file ends as the line
    // that fails leaves it.
    if (kawalkiem && (!ObcietoPlikDoDlugosci(plik_, przed) || !PrzesunietoWskaznikPliku(plik_, 0, przed, nullptr))) ok = false;
    for (std::size_t i = 0, od = 0; ok && i < konce_.size(); od = konce_[i++]) {
      ok = OdczytanoLubZapisanoDoPliku(1, plik_, tekst_.data() + od, konce_[i] - od);
      if (ok) PoZapisieLiniiDanych(plik_);
    }
  }
  tekst_.clear();
  konce_.clear();
  return ok;
}

void KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(Napis& pole, int32_t protokol, uint16_t szerokosc) {
  UsuniecieSpacjiNaKoncuNapisu(pole);
  uint32_t wartosc = 0;
  uint8_t miejsca = 0;
  if (PoprawnaLiczbaZmiennoprzecinkowa(pole, &wartosc, &miejsca, false) && miejsca > 0) {
    const char separator = protokol == ProtokolTervoSTX ? ',' : '.';
    Napis nowy;
    for (std::size_t i = 0; i < pole.size(); ++i) {
      char c = pole[i];
      nowy.Dolacz(c == '.' || c == ',' ? separator : c);
    }
    pole = nowy;
  }
  if (protokol != ProtokolTervoSTX && szerokosc != 0xFFFF)
    while (pole.size() < szerokosc && pole.Dolacz(' ')) {
    }
}

void KonwertowanieKompletnegoNapisuMiedzyProtokolamiTransmisji(Napis& linia, int32_t protokol,
                                                               const uint16_t* szerokosci, std::size_t ile) {
  Napis wynik;
  std::string_view reszta = linia.Widok();
  std::size_t k = 0;
  bool tylkoFFFF = false;
  for (;;) {
    auto tab = reszta.find(ZnakOddzielajacyDane);
    Napis pole(reszta.substr(0, tab));
    uint16_t szer = 0xFFFF;
    if (!tylkoFFFF && k < ile) {
      szer = szerokosci[k];
      if (szer == 0xFFFF) tylkoFFFF = true;
    }
    ++k;
    KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(pole, protokol, szer);
    if (k > 1) wynik.Dolacz(ZnakOddzielajacyDane);
    wynik.Dolacz(pole.Widok());
    if (tab == std::string_view::npos) break;
    reszta = reszta.substr(tab + 1);
  }
  linia = wynik;
}

void ZapomnienieBuforaOdczytu(int plik) { BuforOdczytuZapomnij(plik); }
