// The driver of the in-process tests of the facilities that no program
// calls (fiscal-printer tests, periodic report, special keyboard, item
// memory), for test binaries that carry the line seam: it runs the operation skeleton (WykonanieOperacji) with settings
// of its own and a work function that calls the steps, against a KONFIG.TXT
// that names a simulated device on a pseudo-terminal (reached through the
// port prefix) or over TCP.  Moje_delay is replaced by a counter, so the
// tests count the pauses the steps make and do not wait for them.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/sysproc.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "test_goods_sim.h"

namespace testydf_testy {

namespace fs = std::filesystem;

// The pauses asked of Moje_delay since the last Zerowanie().
struct Przerwy {
  static inline long long SumaMs = 0;
  static inline int Ile = 0;
  static void Zerowanie() {
    SumaMs = 0;
    Ile = 0;
  }
  static void Licz(int32_t ms) {
    SumaMs += ms;
    ++Ile;
  }
};

enum class Droga { Pty, Tcp };

struct Ustawienia {
  bool tervoSTX = false;
  bool logTestow = true;   // LogowacTestyDF
  bool logTransmisji = false;  // TRANS.TXT present
  int timeout = 2;
  // The device's modem lines through the line seam (a test binary that
  // carries the seam): its line file is named in TERVO_LINE_FILES.
  bool linie = false;
  // KONFIG.TXT's line of the pty device after "1<TAB>", in place of the
  // plain serial line (for example the modem line).
  std::string liniaPty = "";
};

// One run of the skeleton around a work function against one device.
class Sterownik {
 public:
  Sterownik(const std::string& profil, Droga droga, const Ustawienia& u = {}, const std::string& skrypt = "")
      : u_(ZLiniamiPty(u, droga)),
        katalog_(NowyKatalog()),
        sym_(profil, skrypt,
             u_.linie ? std::vector<std::string>{"--lines", (katalog_ / "lines").string()} : std::vector<std::string>{},
             droga == Droga::Tcp) {
    std::string linia;
    if (droga == Droga::Pty) {
      fs::create_symlink(sym_.Pty(), katalog_ / "ttyS0");
      linia = std::string("1\tCOM1:9600:") + (u.tervoSTX ? "STX0" : "MUX0") + ":0:N\t" + std::to_string(u.timeout) +
              "\tDrukarka";
      if (!u.liniaPty.empty()) linia = "1\t" + u.liniaPty;
    } else {
      linia = std::string("1\tCOM1:9600:") + (u.tervoSTX ? "STX6" : "MUX6") + ":1\t" + std::to_string(u.timeout) +
              "\tDrukarka\tsrv:1:127.0.0.1:" + std::to_string(sym_.Port()) + ":TERVO123:" +
              std::to_string(u.timeout) + ":0";
    }
    towary_testy::Zapisz(katalog_ / "KONFIG.TXT", "$" + linia + "\r\n");
    towary_testy::Zapisz(katalog_ / "WE.TXT", "#1\r\n#\r\n#\r\n");
    if (u.logTransmisji) towary_testy::Zapisz(katalog_ / "TRANS.TXT", "");
  }
  ~Sterownik() {
    sym_.Stop();
    std::error_code e;
    fs::remove_all(katalog_, e);
  }

  // Runs the skeleton with the work function; the error number of the run.
  uint8_t Uruchom(const std::function<void()>& praca) {
    Praca() = praca;
    UstawieniaProgramu u;
    u.OdczytacNumerUrzadzenia = 0;
    u.OdczytacTypUrzadzenia = 0;
    u.LogowacTestyDF = u_.logTestow ? 1 : 0;
    const fs::path przed = fs::current_path();
    fs::current_path(katalog_);
    Napis przedrostek = PrzedrostekNazwyUrzadzeniaPortu;
    PrzedrostekNazwyUrzadzeniaPortu = (katalog_ / "ttyS").string();
    Przerwy::Zerowanie();
    ZastepczaPrzerwa = &Przerwy::Licz;
    if (u_.linie) setenv("TERVO_LINE_FILES", (katalog_ / "lines").c_str(), 1);
    const std::string we = (katalog_ / "WE.TXT").string(), wy = (katalog_ / "WY.TXT").string();
    const uint8_t wynik = WykonanieOperacji("TestyDF", u, &Trampolina, we.c_str(), wy.c_str());
    ZastepczaPrzerwa = nullptr;
    if (u_.linie) unsetenv("TERVO_LINE_FILES");
    PrzedrostekNazwyUrzadzeniaPortu = przedrostek;
    fs::current_path(przed);
    return wynik;
  }

  towary_testy::Symulator& Urzadzenie() { return sym_; }
  const fs::path& Katalog() const { return katalog_; }
  std::string Plik(const std::string& nazwa) const { return towary_testy::Czytaj(katalog_ / nazwa); }
  bool Istnieje(const std::string& nazwa) const { return fs::exists(katalog_ / nazwa); }

 private:
  // A pty device always has its line file: the seam that the test binary
  // carries then gives the modem lines, and a flush of what the library
  // wrote does not take back bytes the device has not read yet (a real line
  // has sent them).
  static Ustawienia ZLiniamiPty(Ustawienia u, Droga d) {
    if (d == Droga::Pty) u.linie = true;
    return u;
  }
  static fs::path NowyKatalog() {
    char wzor[] = "/tmp/tervo-testydf-XXXXXX";
    return mkdtemp(wzor);
  }
  static std::function<void()>& Praca() {
    static std::function<void()> p;
    return p;
  }
  static void Trampolina() {
    if (NumerBledu == 0 && Praca()) Praca()();
  }

  Ustawienia u_;
  fs::path katalog_;
  towary_testy::Symulator sym_;
};

// A fiscal printer of the simulator.
inline std::string Drukarka(bool tervoSTX, const std::string& dodatki = "") {
  return std::string("[profile]\npersona printer\nprotocols ") + (tervoSTX ? "stx" : "esc") +
         "\ntype 130\nversion 1\nletter A\nprice_precision 2\n" + dodatki;
}

// A value of the device's state section.
inline std::string Stan(const std::string& stan, const std::string& sekcja, const std::string& klucz) {
  std::istringstream in(stan);
  std::string l, biezaca;
  while (std::getline(in, l)) {
    if (!l.empty() && l[0] == '[') {
      biezaca = l.substr(1, l.find(']') - 1);
      continue;
    }
    if (biezaca == sekcja && l.rfind(klucz + " ", 0) == 0) return l.substr(klucz.size() + 1);
  }
  return "";
}

}  // namespace testydf_testy
