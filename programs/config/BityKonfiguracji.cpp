// RdConfGroup0/2/3, WrConfGroup0-3, RdAllConfBits, WrAllConfBits,
// RdSpecialConfByte, WrSpecialConfByte: the configuration bits.
#include "programs/config/bity.h"
#include "programs/program.h"

// Entry points that hand each program to a shared routine, the group programs differing only in
// the group number they pass. No pending error is tested and no protocol chosen here, so both are
// left to the routines called.
void Praca_RdConfGroup0() { OdczytGrupyBitow(0); }
void Praca_RdConfGroup2() { OdczytGrupyBitow(2); }
void Praca_RdConfGroup3() { OdczytGrupyBitow(3); }
void Praca_WrConfGroup0() { ZapisGrupyBitow(0); }
void Praca_WrConfGroup1() { ZapisGrupyBitow(1); }
void Praca_WrConfGroup2() { ZapisGrupyBitow(2); }
void Praca_WrConfGroup3() { ZapisGrupyBitow(3); }
void Praca_RdAllConfBits() { OdczytWszystkichBitow(); }
void Praca_WrAllConfBits() { ZapisWszystkichBitow(); }
void Praca_RdSpecialConfByte() { OdczytBajtuSpecjalnego(); }
void Praca_WrSpecialConfByte() { ZapisBajtuSpecjalnego(); }
