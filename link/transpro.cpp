/*
 * Each function only sets a global flag to 1, so repeated calls change nothing further.
 */
#include "link/transpro.h"

#include "frame/sysproc.h"
#include "link/identyf.h"

void ZadanieOdswiezeniaDanychIdentyfikujacychKase() { WymaganeOdswiezenieDanychIdentyfikujacychKase = 1; }

void SygnalizowanieBleduWeryfikacjiNumeruUrzadzenia() { SygnalizowacBladWeryfikacjiNumeruUrzadzenia = 1; }
