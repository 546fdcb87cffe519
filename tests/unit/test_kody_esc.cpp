// The TervoESC codes of the programs by device kind: on every kind of the
// identification tables one code has one layout among the programs that
// send it there; the refusals are what keeps them apart.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "link/typkasy.h"
#include "programs/kodyesc.h"
#include "programs/program.h"

namespace {

struct Rodzaj {
  int32_t Typ;
  int32_t Wersja;
};

// Every type code the kinds name (and those between), with the versions the
// kinds tell apart (the emulated ones above 100 included).
std::vector<Rodzaj> WszystkieRodzaje() {
  std::vector<int32_t> typy;
  for (int32_t t = 0; t <= 280; ++t) typy.push_back(t);
  for (int32_t t : {4000, 4001, 5000, 5001, 5002, 5003, 5004}) typy.push_back(t);
  std::vector<Rodzaj> r;
  for (int32_t t : typy)
    for (int32_t v : {0, 1, 2, 3, 4, 5, 6, 99, 100, 101, 102, 103, 104, 105, 106}) r.push_back({t, v});
  return r;
}

void Ustaw(const Rodzaj& r) {
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = r.Typ;
  d.NumerWersji.Znany = 1;
  d.NumerWersji.Wartosc = r.Wersja;
}

std::string Opis(const UzycieKoduESC& u) {
  std::ostringstream o;
  o << std::hex << std::uppercase << int(u.Kod) << "h";
  if (u.Podkod != KazdyPodkod) o << " [" << int(u.Podkod) << "h]";
  o << std::dec << " (" << int(u.Potwierdzenie) << "," << int(u.Wyslane) << "," << int(u.Odpowiedz) << ") "
    << u.Rodzina << " {" << u.Programy << "}";
  return o.str();
}

// The codes that clash on a kind: "code: family / family".
std::set<std::string> Kolizje(const Rodzaj& r, bool zOdmowami) {
  Ustaw(r);
  KolizjaKoduESC k[64];
  const std::size_t n = KolizjeKodowNaUrzadzeniu(k, std::size(k), zOdmowami);
  std::set<std::string> wynik;
  for (std::size_t i = 0; i < n && i < std::size(k); ++i) {
    std::ostringstream o;
    o << std::hex << std::uppercase << int(k[i].A->Kod) << "h: " << k[i].A->Rodzina << " / " << k[i].B->Rodzina;
    wynik.insert(o.str());
  }
  EXPECT_LE(n, std::size(k));
  return wynik;
}

TEST(KodyESC, JedenKodJedenUkladNaKazdymRodzaju) {
  for (const Rodzaj& r : WszystkieRodzaje()) {
    Ustaw(r);
    KolizjaKoduESC k[16];
    const std::size_t n = KolizjeKodowNaUrzadzeniu(k, std::size(k), true, true);
    for (std::size_t i = 0; i < n && i < std::size(k); ++i)
      ADD_FAILURE() << "type " << r.Typ << " version " << r.Wersja << ": " << Opis(*k[i].A) << "  against  "
                    << Opis(*k[i].B);
  }
}

// Without the refusals the check finds the overlaps they settle, each on
// its kinds and nowhere else.
TEST(KodyESC, BezOdmowSprawdzenieZnajdujeNakladania) {
  struct Przypadek {
    Rodzaj R;
    std::set<std::string> Oczekiwane;
  };
  const std::vector<Przypadek> przypadki = {
      {{116, 2}, {}},
      {{117, 2}, {"3h: goods read / checker goods read", "5h: lowest goods number / checker units",
                  "FBh: key definition / discount card"}},
      {{117, 4},
       {"81h: receipt signal / limit 3", "7h: goods write / checker number", "6h: goods read / checker units",
        "5h: lowest goods number / checker units", "FBh: key definition / discount card"}},
      {{151, 2},
       {"C6h: text pair (42) / goods group", "C7h: text pair (42) / goods group", "9h: lock byte / goods write",
        "7h: goods write / checker number", "8h: goods read / checker number",
        "5h: lowest goods number / checker units", "Ah: checker prefixes / authorisation challenge",
        "Bh: checker prefixes / authorisation answer", "FBh: key definition / discount card"}},
      {{38, 1},
       {"FBh: key definition / tare container", "FBh: key definition / discount card",
        "FBh: tare container / discount card", "FAh: key definition / tare container"}},
      {{106, 1}, {"9Eh: goods write / header line", "FBh: key definition / discount card"}},
      {{109, 2}, {"FBh: key definition / discount card"}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE("type " + std::to_string(p.R.Typ) + " version " + std::to_string(p.R.Wersja));
    EXPECT_EQ(Kolizje(p.R, false), p.Oczekiwane);
    std::set<std::string> otwarte;
    for (const auto& k : p.Oczekiwane)
      if (k.find("checker number") != std::string::npos) otwarte.insert(k);
    EXPECT_EQ(Kolizje(p.R, true), otwarte);
  }
}

// The overlaps left open are the price checker's number programs, which
// identify no device, on the Hungarian registers whose goods sequences
// share their codes.
TEST(KodyESC, OtwarteTylkoNumerSprawdzarki) {
  std::set<std::string> programy;
  for (const auto& o : NakladaniaOtwarteKodowESC()) programy.insert(o.Program);
  EXPECT_EQ(programy, (std::set<std::string>{"WrCheckerNo", "RdCheckerNo"}));
  for (const Rodzaj& r : WszystkieRodzaje())
    for (const auto& k : Kolizje(r, true)) EXPECT_NE(k.find("checker number"), std::string::npos) << k;
}

// The refusals of the three known overlaps, by program and kind.
TEST(KodyESC, OdmowyWedlugRodzaju) {
  struct Przypadek {
    const char* Program;
    Rodzaj R;
    bool Odmowa;
  };
  const std::vector<Przypadek> przypadki = {
      {"WrReceiptSignal", {117, 4}, true},  {"RdReceiptSignal", {157, 5}, true},
      {"RdReceiptSignal", {117, 3}, false}, {"WrReceiptSignal", {116, 9}, false},
      {"RdGroups", {151, 1}, true},         {"DelAllGroups", {157, 2}, true},
      {"WrGroups", {117, 4}, false},        {"DelGroups", {116, 2}, false},
      {"WrLockBytes", {153, 2}, true},      {"WrLockBytes", {117, 2}, false},
      {"RdTwinText", {151, 2}, false},      {"RdLimitAmounts", {117, 4}, false},
      {"WrReceiptSignal", {151, 3}, false},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + std::to_string(p.R.Typ) + "/" + std::to_string(p.R.Wersja));
    Ustaw(p.R);
    EXPECT_EQ(ProgramOdmawiaUrzadzeniu(p.Program), p.Odmowa);
  }
}

// Every program the list names is a program of the suite, and every
// refusing program sends a code of the list.
TEST(KodyESC, ProgramyListySaProgramamiPakietu) {
  std::set<std::string> wysylajace;
  for (const auto& u : UzyciaKodowESC()) {
    std::istringstream s(u.Programy);
    std::string program;
    while (s >> program) {
      EXPECT_NE(WierszProgramuONazwie(program.c_str()), nullptr) << program;
      wysylajace.insert(program);
    }
  }
  for (const auto& o : OdmowyKodowESC()) {
    EXPECT_NE(WierszProgramuONazwie(o.Program), nullptr) << o.Program;
    EXPECT_TRUE(wysylajace.count(o.Program)) << o.Program;
  }
}

}  // namespace
