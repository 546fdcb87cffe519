/*
 * Gives tests a scratch directory, runs a program inside it and prepares text for comparison. A
 * Katalog owns its directory from construction to destruction, so whatever a run leaves there must
 * be read while the object lives. Input goes in through Zapisz, and results come back through
 * Czytaj, on which Linie builds. Files are handled in binary mode, so line endings stay exactly as
 * written.
 */
#include "runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace bb {

Katalog::Katalog() {
  std::string wzor = (fs::temp_directory_path() / "tervo-bb-XXXXXX").string();
  // mkdtemp replaces the X's inside `wzor` itself, so the string holds the real path only after
  // this call.
  if (::mkdtemp(wzor.data()) == nullptr) throw std::runtime_error("mkdtemp");
  sciezka_ = wzor;
}

Katalog::~Katalog() {
  // With an error code remove_all reports failure without throwing, which would end the process
  // from a destructor.
  std::error_code e;
  fs::remove_all(sciezka_, e);
}

void Katalog::Zapisz(const std::string& nazwa, const std::string& tresc) const {
  fs::path p = sciezka_ / nazwa;
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << tresc;
}

void Katalog::ZapiszLinie(const std::string& nazwa, const std::vector<std::string>& linie,
                          const std::string& koniec) const {
  std::string t;
  for (const auto& l : linie) t += l + koniec;
  Zapisz(nazwa, t);
}

std::string Katalog::Czytaj(const std::string& nazwa) const {
  std::ifstream f(sciezka_ / nazwa, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A missing last terminator makes no difference: with "\n", both "a\nb\n" and "a\nb" give a, b. An
// empty or unreadable file gives no lines.
std::vector<std::string> Katalog::Linie(const std::string& nazwa, const std::string& koniec) const {
  std::string t = Czytaj(nazwa);
  std::vector<std::string> wynik;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t q = t.find(koniec, p);
    if (q == std::string::npos) {
      wynik.push_back(t.substr(p));
      break;
    }
    wynik.push_back(t.substr(p, q - p));
    p = q + koniec.size();
  }
  return wynik;
}

bool Katalog::Istnieje(const std::string& nazwa) const { return fs::exists(sciezka_ / nazwa); }

std::string Program(const std::string& nazwa) {
  const char* env = std::getenv("TERVO_BIN_DIR");
  return (fs::path(env ? env : TERVO_BIN_DIR) / nazwa).string();
}

// Returns the exit code, 128 plus the signal number (signal 9 gives 137), or -1 when fork fails;
// the child exits with 250 when chdir fails, 251 when exec does.
int Uruchom(const std::vector<std::string>& argv, const fs::path& katalog) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::chdir(katalog.c_str()) != 0) ::_exit(250);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    ::execvp(a[0], a.data());
    ::_exit(251);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string LiniaKonfiguracji(const std::string& numer, const std::string& skojarzenie, const std::string& reszta) {
  return "$" + numer + "\t" + skojarzenie + "\t" + reszta;
}

std::vector<std::string> NaglowekWejscia(const std::string& numer) { return {"#" + numer, "#", "#"}; }

std::string BezDaty(std::string linia) {
  linia = std::regex_replace(linia, std::regex(R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2})"), "DATA CZAS");
  linia = std::regex_replace(linia, std::regex(R"(\d{4}\.\d{2}\.\d{2}\t\d{2}:\d{2})"), "DATA\tCZAS");
  return linia;
}

}  // namespace bb
