// Test helpers of the goods service: a simulated device (the simulator
// program over loopback TCP) that the real link reaches, the device record
// set as identification would leave it, and the run's files.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/sysseria.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "test_link_pty.h"

namespace towary_testy {

namespace fs = std::filesystem;

inline fs::path SciezkaSymulatora() {
  if (const char* e = std::getenv("TERVO_SIM")) return e;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "tervosim";
}

inline std::string Czytaj(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Zapisz(const fs::path& p, const std::string& t) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << t;
}

// Lines of a text that start with the mark, without it and the line end.
inline std::vector<std::string> Linie(const std::string& t, char znak = '$') {
  std::vector<std::string> w;
  std::istringstream in(t);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty() && l[0] == znak) w.push_back(l.substr(1));
  }
  return w;
}

// One simulated device for one test.
class Symulator {
 public:
  // `opcje`: further options of the simulator (a controller before the device).
  // `tcp` false: the device is on a pseudo-terminal (Pty()) instead.
  Symulator(const std::string& profil, const std::string& skrypt = "", const std::vector<std::string>& opcje = {},
            bool tcp = true) {
    char wzor[] = "/tmp/tervo-goods-XXXXXX";
    katalog_ = mkdtemp(wzor);
    Zapisz(katalog_ / "dev.fix", profil);
    std::vector<std::string> a = {SciezkaSymulatora().string(), "--fixture", (katalog_ / "dev.fix").string(),
                                  "--ready", (katalog_ / "ready").string(), "--state-out",
                                  (katalog_ / "state.fix").string(), "--transcript",
                                  (katalog_ / "transcript").string()};
    if (tcp) {
      a.push_back("--tcp");
      a.push_back("0");
    }
    a.insert(a.end(), opcje.begin(), opcje.end());
    if (!skrypt.empty()) {
      Zapisz(katalog_ / "script", skrypt);
      a.push_back("--script");
      a.push_back((katalog_ / "script").string());
    }
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& s : a) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 3000 && port_ == 0 && pty_.empty(); ++i) {
      std::istringstream r(Czytaj(katalog_ / "ready"));
      std::string slowo;
      while (r >> slowo) {
        if (slowo == "tcp") r >> port_;
        if (slowo == "pty") r >> pty_;
      }
      if (port_ == 0 && pty_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~Symulator() {
    Stop();
    std::error_code e;
    fs::remove_all(katalog_, e);
  }
  int Port() const { return port_; }
  const std::string& Pty() const { return pty_; }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
  }
  // The device's state (after Stop()).
  std::string Stan() const { return Czytaj(katalog_ / "state.fix"); }
  std::string Transkrypt() const { return Czytaj(katalog_ / "transcript"); }
  // Exchanges of the device by kind and code, e.g. "esc BD" or "stx ADR".
  int LiczbaWymian(const std::string& rodzaj) const {
    std::istringstream in(Transkrypt());
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
      std::size_t p = l.find("# exchange ");
      if (p == std::string::npos) continue;
      // "# exchange N kind code", then the faults of the exchange, if any.
      std::size_t kod = l.find(' ', p + 11);
      if (kod == std::string::npos) continue;
      std::string reszta = l.substr(kod + 1);
      if (reszta == rodzaj || reszta.rfind(rodzaj + " [", 0) == 0) ++n;
    }
    return n;
  }
  // The chunks the PC sent that begin with ESC and this code, as bytes.
  std::vector<std::vector<int>> Sekwencje(int kod) const {
    std::vector<std::vector<int>> w;
    std::istringstream in(Transkrypt());
    std::string l;
    while (std::getline(in, l)) {
      std::size_t p = l.find(" PC> ");
      if (p == std::string::npos) continue;
      std::istringstream b(l.substr(p + 5));
      std::vector<int> bajty;
      std::string h;
      while (b >> h) bajty.push_back(std::stoi(h, nullptr, 16));
      if (bajty.size() >= 2 && bajty[0] == 0x1B && bajty[1] == kod) w.push_back(bajty);
    }
    return w;
  }
  const fs::path& Katalog() const { return katalog_; }

 private:
  fs::path katalog_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string pty_;
};

// The link to the device and the device record, as after the start of a
// run: the device is of the type and version given.
inline bool Polaczono(const Symulator& s, int32_t protokol, int32_t typ, int32_t wersja = 1) {
  ZerowanieStanuLaczaDoTestu();
  PrzypisanieZmiennymWartosciPoczatkowych();
  TypTransportuTransmisji = TransportTCPIP;
  TypProtokoluTransmisji = protokol;
  IPDlaModemuTCP = "127.0.0.1";
  PortDlaModemuTCP = s.Port();
  TimeoutOdbieraniaZModemu = 2;
  RetransmitowacSekwencjeSterujaca = 0;
  GlobalPricePrecision = 2;
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = typ;
  d.NumerWersji.Znany = 1;
  d.NumerWersji.Wartosc = wersja;
  InicjujKompletniePortSzeregowy();
  return NumerBledu == 0;
}

inline void Rozlaczenie() {
  ZamknieciePliku(&PlikWejsciowy);
  ZamknieciePliku(&PlikWyjsciowy);
  ZerowanieStanuLaczaDoTestu();
}

// The run's input and output files in a directory of their own.
class Pliki {
 public:
  Pliki() {
    char wzor[] = "/tmp/tervo-goods-files-XXXXXX";
    katalog_ = mkdtemp(wzor);
  }
  ~Pliki() {
    ZamknieciePliku(&PlikWejsciowy);
    ZamknieciePliku(&PlikWyjsciowy);
    std::error_code e;
    fs::remove_all(katalog_, e);
  }
  // The input: three header lines and the data lines.
  void Wejscie(const std::vector<std::string>& dane) {
    ZamknieciePliku(&PlikWejsciowy);
    std::string t = "#1\r\n#\r\n#\r\n";
    for (const auto& l : dane) t += "$" + l + "\r\n";
    Zapisz(katalog_ / "WE.TXT", t);
    OtwartoPlik(&PlikWejsciowy, (katalog_ / "WE.TXT").c_str(), TrybOdczyt);
    ZapomnienieBuforaOdczytu(PlikWejsciowy);
    LicznikLiniiNaglowkaZPlikuWejsciowego = 0;
    Napis n;
    uint8_t zly = 0;
    for (int i = 0; i < 3; ++i) OdczytanoZPlikuLinieNaglowka(PlikWejsciowy, n, &zly);
  }
  void Wyjscie() {
    ZamknieciePliku(&PlikWyjsciowy);
    OtwartoPlik(&PlikWyjsciowy, (katalog_ / "WY.TXT").c_str(), TrybZapisNowy);
  }
  // The data lines written so far.
  std::vector<std::string> DaneWyjscia() {
    ZamknieciePliku(&PlikWyjsciowy);
    auto w = Linie(Czytaj(katalog_ / "WY.TXT"));
    OtwartoPlik(&PlikWyjsciowy, (katalog_ / "WY.TXT").c_str(), TrybDopisywanie);
    return w;
  }

 private:
  fs::path katalog_;
};

inline std::string Pola(const std::vector<std::string>& p) {
  std::string w;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i) w += '\t';
    w += p[i];
  }
  return w;
}

}  // namespace towary_testy
