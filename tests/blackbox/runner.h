// Running the suite's programs as a host program does: in a directory of
// their own, with real files, reading the exit status afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bb {

namespace fs = std::filesystem;

// A temporary working directory, removed at the end of the test.
class Katalog {
 public:
  Katalog();
  ~Katalog();
  Katalog(const Katalog&) = delete;
  Katalog& operator=(const Katalog&) = delete;

  const fs::path& Sciezka() const { return sciezka_; }
  fs::path operator/(const std::string& nazwa) const { return sciezka_ / nazwa; }
  // Writes a file; lines given without line ends get CR LF.
  void Zapisz(const std::string& nazwa, const std::string& tresc) const;
  void ZapiszLinie(const std::string& nazwa, const std::vector<std::string>& linie, const std::string& koniec = "\r\n") const;
  std::string Czytaj(const std::string& nazwa) const;
  // The file split at CR LF (the last empty piece dropped).
  std::vector<std::string> Linie(const std::string& nazwa, const std::string& koniec = "\r\n") const;
  bool Istnieje(const std::string& nazwa) const;

 private:
  fs::path sciezka_;
};

// Path of a built executable.
std::string Program(const std::string& nazwa);

// Runs a command (argv[0] is a path) in a directory; returns its exit
// status, or 128 + the signal that ended it.
int Uruchom(const std::vector<std::string>& argv, const fs::path& katalog);

// A register line of KONFIG.TXT and an input header for register `numer`.
std::string LiniaKonfiguracji(const std::string& numer = "1", const std::string& skojarzenie = "COM1:9600:MUX0:0",
                              const std::string& reszta = "3\tkasa testowa");
std::vector<std::string> NaglowekWejscia(const std::string& numer = "1");

// The date and time stamps of a log or header line replaced by fixed text.
std::string BezDaty(std::string linia);

}  // namespace bb
