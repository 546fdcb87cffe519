// The request to identify the device again: the device record and header
// line 2 are read afresh by the next run's start (the transport was closed,
// or the modem dialled another register).
#pragma once

void ZadanieOdswiezeniaDanychIdentyfikujacychKase();

// Makes a device number different from the requested one an error again
// (the default; nothing in the suite switches it off).
void SygnalizowanieBleduWeryfikacjiNumeruUrzadzenia();
