// Temporary and flag files: the safe replacement of an output file.  Every
// failure is error 237 with the step number as the extended number.
#pragma once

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
