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

// A line's bytes into a text: word by word, the last word overlapping, no
// byte read or written beyond the n (a short line is where the string
// routines cost most).
inline void KopiaLinii(char* cel, const unsigned char* z, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) std::memcpy(cel + i, z + i, 8);
    std::memcpy(cel + n - 8, z + n - 8, 8);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) cel[i] = static_cast<char>(z[i]);
}

// Reads one line.  When `znak` is not 0 and the line begins with it, the
// text is stored without it and *bezZnaku tells so (the data and header
// readers drop their mark without moving the text again).  True when the
// line was not empty; the report keeps the line whole.
bool CzytanieLinii(int plik, Napis& tekst, char znak, bool* bezZnaku) {
  tekst.Ustaw({});
  OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = 0;
  OdczytanaLiniaBylaZaDluga = 0;
  OdczytanaLiniaBladOdczytu = 0;
  auto& r = DaneKompletneDoRaportu;
  const bool komentarze = PlikKomentarzy != -1 && plik == PlikKomentarzy;
  if (!komentarze) {
    if (plik == PlikWejsciowy)
      r.Wejscie.Linie++;
    else if (plik == r.OstatniPlik)
      r.Inny.Linie++;
    else
      r.Inny.Linie = 1;
  }

  const std::string_view koniec = KoniecLiniiTekstu.Widok();
  // The common case: the whole line and its end lie in the block; the line
  // is copied once into the text and once into the report.
  if (!koniec.empty()) {
    const unsigned char* dane = nullptr;
    const ssize_t ile = BuforOdczytuPodgladSzybki(plik, &dane);
    if (ile < 0) OdczytanaLiniaBladOdczytu = 1;  // not tried again below: the failure stands
    if (ile > 0) {
      const std::size_t n = static_cast<std::size_t>(ile);
      const void* z = std::memchr(dane, static_cast<unsigned char>(koniec[0]), n);
      const std::size_t p = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - dane) : n;
      if (z != nullptr && p <= MaksymalnaDlugoscNapisu && p + koniec.size() <= n && ResztaKonca(dane + p, koniec)) {
        const std::size_t pomin = znak != 0 && p > 0 && dane[0] == static_cast<unsigned char>(znak) ? 1 : 0;
        KopiaLinii(tekst.Bufor(), dane + pomin, p - pomin);
        tekst.UstawDlugosc(p - pomin);
        if (bezZnaku) *bezZnaku = pomin != 0;
        OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 1;
        OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = p == 0;
        if (!komentarze) {
          TypDaneLiniiDoRaportu& d = plik == PlikWejsciowy ? r.Wejscie : r.Inny;
          KopiaLinii(d.Tekst.Bufor(), dane, p);
          d.Tekst.UstawDlugosc(p);
          d.NumerPola = 0;
          r.OstatniPlik = static_cast<uint8_t>(plik < 0 || plik > 254 ? 255 : plik);
        }
        BuforOdczytuZuzyjSzybki(plik, p + koniec.size());
        return p != 0;
      }
    }
  }

  // The bytes are taken from the block reader's buffer; the end-of-line
  // sequence is matched byte by byte: on a mismatch the pending bytes go
  // into the text and matching starts afresh with the next byte.
  char* linia = tekst.Bufor();  // filled in place: at most 4,095 characters
  std::size_t dlugosc = 0;
  static char oczekujace[DlugoscBuforaNapisu];  // the end sequence matched so far (one run at a time)
  std::size_t dopasowane = 0;
  bool zaDluga = false;
  auto doTekstu = [&](const char* z, std::size_t n) {
    if (zaDluga) return;
    if (dlugosc + n > MaksymalnaDlugoscNapisu) {
      zaDluga = true;
      return;
    }
    std::memcpy(linia + dlugosc, z, n);
    dlugosc += n;
  };

  bool koniecLinii = false;
  while (!koniecLinii && !OdczytanaLiniaBladOdczytu) {
    const unsigned char* dane = nullptr;
    ssize_t ile = BuforOdczytuPodglad(plik, &dane);
    if (ile <= 0) {  // the end of the file, or a failed read
      if (ile < 0) OdczytanaLiniaBladOdczytu = 1;
      break;
    }
    OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 0;
    const std::size_t n = static_cast<std::size_t>(ile);
    std::size_t i = 0;
    if (dopasowane == 0 && !koniec.empty()) {
      // The common case: the whole end sequence follows the line's text in
      // the block, so the line goes into the text in one piece.
      const void* z = std::memchr(dane, static_cast<unsigned char>(koniec[0]), n);
      if (z != nullptr) {
        const std::size_t p = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - dane);
        if (p + koniec.size() <= n && ResztaKonca(dane + p, koniec)) {
          doTekstu(reinterpret_cast<const char*>(dane), p);
          BuforOdczytuZuzyj(plik, p + koniec.size());
          koniecLinii = true;
          break;
        }
      }
    }
    for (; i < n; ++i) {
      if (dopasowane == 0 && !koniec.empty()) {
        // Plain bytes up to the next possible start of the end of the line
        // go into the text in one piece.
        const void* z = std::memchr(dane + i, static_cast<unsigned char>(koniec[0]), n - i);
        const std::size_t do_ = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - dane) : n;
        if (do_ > i) {
          doTekstu(reinterpret_cast<const char*>(dane + i), do_ - i);
          i = do_;
          if (i == n) break;
        }
      }
      const char bajt = static_cast<char>(dane[i]);
      if (koniec.empty() || bajt != koniec[dopasowane]) {
        if (dopasowane) {
          oczekujace[dopasowane] = bajt;
          doTekstu(oczekujace, dopasowane + 1);
          dopasowane = 0;
        } else {
          // The common case: a plain byte of the line.
          if (!zaDluga) {
            if (dlugosc >= MaksymalnaDlugoscNapisu)
              zaDluga = true;
            else
              linia[dlugosc++] = bajt;
          }
        }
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
  if (!koniecLinii && dopasowane) doTekstu(oczekujace, dopasowane);

  if (OdczytanaLiniaBladOdczytu) {
    // What was read of a line before a failed read is not a line.
    dlugosc = 0;
    koniecLinii = false;
  } else if (zaDluga) {
    // A line over the limit is a malformed line: nothing of it is used.
    OdczytanaLiniaBylaZaDluga = 1;
    dlugosc = 0;
  } else if (koniecLinii) {
    OdczytanaLiniaZawieralaTylkoZnakKoncaLinii = dlugosc == 0;
    OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 1;
  }
  tekst.UstawDlugosc(dlugosc);

  if (!komentarze) {
    TypDaneLiniiDoRaportu& d = plik == PlikWejsciowy ? r.Wejscie : r.Inny;
    d.Tekst = tekst;
    d.NumerPola = 0;
    r.OstatniPlik = static_cast<uint8_t>(plik < 0 || plik > 254 ? 255 : plik);
  }
  const bool niepusta = !tekst.empty();
  const bool pomin = znak != 0 && niepusta && tekst[0] == znak;
  if (pomin) tekst.Ustaw(tekst.Widok().substr(1));
  if (bezZnaku) *bezZnaku = pomin;
  return niepusta;
}

}  // namespace

bool OdczytanoZPlikuLinie(int plik, Napis& tekst) { return CzytanieLinii(plik, tekst, 0, nullptr); }

bool OdczytanoZPlikuKonkretnaLinie(int plik, char znak, Napis& tekst, uint8_t* zlyFormat) {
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

bool OdczytanoZPlikuLinieDanych(int plik, Napis& tekst, uint8_t* zlyFormat) {
  if (!OdczytanoZPlikuKonkretnaLinie(plik, ZnakRozpoczynajacyDane, tekst, zlyFormat)) return false;
  if (plik == PlikWejsciowy && LicznikLiniiNaglowkaZPlikuWejsciowego > 2) {
    auto& w = DaneKompletneDoRaportu.Wejscie;
    w.LinieDanych++;
    SygnalizacjaLicznikaDoSerwera('L', w.LinieDanych, CoIleSygnalizowacLicznikOdczytanychLiniiDanychZPlikuWejsciowego,
                                  " poslal komunikat LINES do Serwera ###\n");
  }
  return true;
}

bool OdczytanoZPlikuLinieNaglowka(int plik, Napis& tekst, uint8_t* zlyFormat) {
  if (!OdczytanoZPlikuKonkretnaLinie(plik, ZnakRozpoczynajacyNaglowek, tekst, zlyFormat)) return false;
  if (plik == PlikWejsciowy && LicznikLiniiNaglowkaZPlikuWejsciowego < 255) LicznikLiniiNaglowkaZPlikuWejsciowego++;
  return true;
}

bool ZapisanoDoPlikuLinie(int plik, const char* tekst) {
  if (!ZapisanoMoim_fprintfWTrybieTekstowym(plik, tekst)) return false;
  if (plik == PlikWyjsciowy) DaneKompletneDoRaportu.Wyjscie.Linie++;
  return true;
}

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

bool ZapisanoDoPlikuLinieDanych(int plik, const char* tekst) {
  const bool wyjscie = plik == PlikWyjsciowy;
  if (wyjscie && PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane) {
    PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 0;
    if (!ZapisanoDoPlikuNaglowek(plik)) {
      UstawienieBledu(17);
      return false;
    }
  }
  Napis linia(tekst);
  if (TypProtokoluTransmisji == ProtokolTervoSTX && KonwertowacPlikiDlaProtokoluTervoSTX) {
    const uint16_t bezWypelnienia = 0xFFFF;
    KonwertowanieKompletnegoNapisuMiedzyProtokolamiTransmisji(linia, ProtokolTervoSTX, &bezWypelnienia, 1);
  }
  linia.Poprzedz("$");
  if (!ZapisanoDoPlikuLinie(plik, linia.c_str())) return false;
  if (wyjscie) {
    auto& w = DaneKompletneDoRaportu.Wyjscie;
    w.LinieDanych++;
    SygnalizacjaLicznikaDoSerwera('O', w.LinieDanych, CoIleSygnalizowacLicznikZapisanychLiniiDanychDoPlikuWyjsciowego,
                                  " poslal komunikat OUTLINES do Serwera ###\n");
  }
  return true;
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
