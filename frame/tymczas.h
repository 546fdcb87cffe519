// Temporary and flag files: the safe replacement of an output file.  Every
// failure is error 237 with the step number as the extended number; besides
// the steps of the copy, append, replace and packing routines: 21 the pair
// belongs to another output, or the output is no longer the file (or the
// length) its page was made against: the pair is kept for an operator; 22
// another run holds the temporary file or the output, or no lock can be
// had; 23 the flag file cannot be read.  Steps 11 and 12 also stand for
// cutting the output back and appending the page to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Takes the locks that keep a second run off this run's temporary file and
// off its output (error 237, step 22, when another run holds either, or no
// lock can be had); the output's path is resolved here once.  Released,
// and the lock file removed, at the end of the run.
bool ZablokowanoPlikTymczasowy();
void ZwolnieniePlikuTymczasowego();
// Every run starts with nothing of the one before it in the same process:
// its locks released, its output's path and page forgotten.
void ZapomnienieStanuPlikuTymczasowego();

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
// The register has given away the page in the temporary file and its flag
// cannot be made (the error stands): the page still goes into the output,
// or stays in a pair that the next start completes; the report's text
// says which.
void ZabezpieczenieStronyBezFlagi();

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
// The page commit of the sales readers, in proportion to the page: the
// page alone becomes the temporary file (synced), and the output's
// identity and length are noted for the flag (steps 1-2 for the output,
// 5, 7 and 9 for the temporary file).  The flag then records them, and
// the completion cuts the output back to that length and appends the page.
bool PrzygotowanoStroneWPlikuTymczasowym(const PorcjaLiniiDanych& porcja);
