// The one-value settings programs: each a row of the settings table.
#include "programs/program.h"
#include "programs/settings/ustawienia.h"

// Pairs of entry points with no logic of their own: the Wr and the Rd of a pair pass one
// JednaWartosc value to ZapisUstawienia or OdczytUstawienia. Both must name the same value, or a
// setting would be read from another row than it is written to.
void Praca_WrFeedRows() { ZapisUstawienia(JednaWartosc::WierszeWysuwu); }
void Praca_RdFeedRows() { OdczytUstawienia(JednaWartosc::WierszeWysuwu); }
void Praca_WrCheckerNo() { ZapisUstawienia(JednaWartosc::NumerSprawdzarki); }
void Praca_RdCheckerNo() { OdczytUstawienia(JednaWartosc::NumerSprawdzarki); }
void Praca_WrExtraParam() { ZapisUstawienia(JednaWartosc::ParametrDodatkowy); }
void Praca_RdExtraParam() { OdczytUstawienia(JednaWartosc::ParametrDodatkowy); }
void Praca_WrReceiptSignal() { ZapisUstawienia(JednaWartosc::SygnalParagonu); }
void Praca_RdReceiptSignal() { OdczytUstawienia(JednaWartosc::SygnalParagonu); }
void Praca_WrStationSetup() { ZapisUstawienia(JednaWartosc::Stanowisko); }
void Praca_RdStationSetup() { OdczytUstawienia(JednaWartosc::Stanowisko); }
