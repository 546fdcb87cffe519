// The transport of the run: opening and closing it as a whole (serial port,
// modem line or TCP/IP socket), and the serial line itself byte by byte.
#pragma once

#include <cstdint>

// The last single-byte send, receive or drain timed out.
extern uint8_t BylTimeout;
// The transport is open (serial port or socket).
extern uint8_t ZainicjowanoPortSzeregowy;
// Keep the transport open across the operations of one process.
extern uint8_t PozostawiacOtwartyPortSzeregowy;
// Parity errors are reported (cleared by the special-keyboard opening).
extern uint8_t SygnalizowacBledyParzystosci;

// ---- Transport level.
void InicjujKompletniePortSzeregowy();
int OdinicjujPortSzeregowy();
void UstawieniePozostawiacOtwartyPortSzeregowy(uint8_t pozostawiac);
bool PortSzeregowyObecny();
uint8_t InicjujKompletniePortSzeregowyDlaHurn();
// Closes the transport also when it is otherwise kept open across
// operations (the line is left to other programs).
void ZamkniecieTransportuBezwarunkowe();
// Closes and opens the transport with the settings now in force, also when
// it is otherwise kept open, so that speed, parity and the multiplexer
// channel are applied again; a transport that does not open is error 62.
void PonowneOtwarcieTransportu();

// ---- Overall deadlines.  A wait bounded by a count of bytes (a frame that
// never ends, a hunt for synchronisation bytes, the drain of an unwanted
// answer) is also bounded in time: a line that sends a byte just inside
// each byte's deadline cannot hold the program for hours.  The overall
// deadline is the per-byte deadline of the transport in use times
// KrotnoscTerminuBajtu, and at least NajkrotszyTerminCalkowityMs.
extern int32_t KrotnoscTerminuBajtu;         // 10
extern int32_t NajkrotszyTerminCalkowityMs;  // 30,000
int64_t TerminCalkowityMs();
class TerminCalkowity {
 public:
  TerminCalkowity();
  bool Minal() const;

 private:
  int64_t KoniecMs;
};

// ---- Line level (serial port and modem line; nothing acts on a socket).
void PoslijNaPortSzeregowy(uint8_t bajt);
uint8_t OdbierzZPortuSzeregowego();
void OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
// Zeroes the received-byte count and discards pending input and output of
// the serial port; on TCP/IP it discards input left over from an earlier
// answer.
void CzyscPortSzeregowy();
void UstawSzybkoscTransmisji();
void UstawParzystoscTransmisji();
void UstawienieStanuLiniiDTR(uint8_t wlaczona);
void UstawienieStanuLiniiRTS(uint8_t wlaczona);
void UstawSposobKontrolowaniaLiniiCTS();
void ZablokujPrzerwania();
void OdblokujPrzerwania();

// The parity argument of OpenDevice for a configured parity (1 odd, 2 even,
// anything else none).
int ParzystoscDlaUrzadzenia(int32_t parzystosc);

// A failure of the transport itself, not a device's answer: a time-out, a
// line or write error, a lost carrier, the controller's frame errors, the
// multiplexer switch, the server queue gone, a port or socket that does not
// open (serial line, modem line, controller, TCP/IP).  Loops that pass over
// a device's refusal end the run on these.
bool BladTransportu(uint8_t blad);
