// Temporary and flag files: the safe replacement of an output file.  Every
// failure is error 237 with the step number as the extended number.
#pragma once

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
