// The password fields of the programs, row by row: the field each program's
// input or output lines hold a secret in is masked, one "*" per character,
// and nothing else; a program without a row keeps its lines.
#include <gtest/gtest.h>

#include <string>

#include "frame/hasla.h"

namespace {

struct Przypadek {
  const char* Program;
  bool Wyjscie;  // an output line
  const char* Linia;
  const char* Zamaskowana;
};

std::string Zamaskowanie(const Przypadek& p) {
  const PolaHasel pola = PolaHaselProgramu(p.Program);
  Napis l(p.Linia);
  ZamaskowanieHaselWLinii(l, p.Wyjscie ? pola.Wyjscie : pola.Wejscie);
  return std::string(l.Widok());
}

TEST(PolaHasel, KazdyWierszTablicy) {
  const Przypadek przypadki[] = {
      {"WrCashierDefs", false, "$1\tJAN\tQW7531\t5", "$1\tJAN\t******\t5"},
      {"WrCashierDefs", true, "$1\tJAN\tQW7531\t5", "$1\tJAN\tQW7531\t5"},
      {"RdCashierDefs", true, "$1\tJAN\tQW7531\t5\t1", "$1\tJAN\t******\t5\t1"},
      {"RdCashierDefs", false, "$1\tJAN\tQW7531", "$1\tJAN\tQW7531"},
      {"WrCashiers", false, "$2\tEWA\t1234\t0101", "$2\tEWA\t****\t0101"},
      {"RdCashiers", true, "$2\tEWA\t1234\t0101", "$2\tEWA\t****\t0101"},
      {"SetDialPassword", false, "$NOWE5678", "$********"},
      {"WrNetworks", false, "$Biuro\t1\t\t\t\t\t\tKLUCZ1234", "$Biuro\t1\t\t\t\t\t\t*********"},
      {"WrNetworks", false, "$Sklep\t0\t10.0.0.1\t10.0.0.2\t10.0.0.3\t10.0.0.4\t10.0.0.5\tK9",
       "$Sklep\t0\t10.0.0.1\t10.0.0.2\t10.0.0.3\t10.0.0.4\t10.0.0.5\t**"},
      {"WrGoods", false, "$1\tCHLEB\t250", "$1\tCHLEB\t250"},
  };
  for (const auto& p : przypadki) EXPECT_EQ(Zamaskowanie(p), p.Zamaskowana) << p.Program << " " << p.Linia;
}

}  // namespace
