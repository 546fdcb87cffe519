// Temporary and flag files: the safe replacement of an output file.  Every
// failure is error 237 with the step number as the extended number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Takes the lock that keeps a second run off this run's temporary file
// (error 237, step 22, when another run holds it); released at the end.
bool ZablokowanoPlikTymczasowy();
void ZwolnieniePlikuTymczasowego();

bool IstniejePlikWejsciowy();
bool IstniejePlikWyjsciowy();
bool IstniejePlikTymczasowy();
bool IstniejePlikFlagi();
bool SkopiowanoPlikWejsciowyDoPlikuTymczasowego();
bool SkopiowanoPlikWyjsciowyDoPlikuTymczasowego();
bool ZapisanoLinieDanychDoPlikuTymczasowego(const char* tekst);
bool UtworzonoPlikFlagi();
bool NadpisanoPlikWyjsciowyPlikiemTymczasowym();
bool SkasowanoPlikTymczasowy();
bool SkasowanoPlikFlagi();
bool UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi();

// A page of data lines gathered in memory ("$", the text and the line end
// each, reformatted for TervoSTX numbers as the data-line writer does), so
// that the whole page reaches the temporary file in one write.
class PorcjaLiniiDanych {
 public:
  void Dodanie(std::string_view tekst);
  void Wyczyszczenie() {
    tekst_.clear();
    linie_ = 0;
  }
  std::size_t LiczbaLinii() const { return linie_; }
  std::string_view Tekst() const { return tekst_; }

 private:
  std::string tekst_;
  std::size_t linie_ = 0;
};

// Appends the page to the temporary file in one write (steps 8-9).
bool ZapisanoPorcjeDoPlikuTymczasowego(const PorcjaLiniiDanych& porcja);
// The page-wise replacement of the sales readers: the output file copied by
// the kernel into a new temporary file and the page written after it, in
// one write, the temporary file synced once (steps 1-7; 9 for the page).
bool SkopiowanoPlikWyjsciowyZPorcjaDoPlikuTymczasowego(const PorcjaLiniiDanych& porcja);
