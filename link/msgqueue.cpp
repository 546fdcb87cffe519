// The cash-register server's message queue.
#include "link/msgqueue.h"

#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include <cerrno>

#include "frame/bledy.h"
#include "frame/message.h"
#include "frame/raport.h"
#include "frame/sysproc.h"
#include "link/sysseria.h"

int32_t MsgID = 0;

namespace {

constexpr long TypKomunikatuDoSerwera = 1;

// A command is being carried out: the sequences it sends itself (the
// channel switch of a reopened transport) must not poll the queue again,
// which would wait, still suspended, for a command that cannot come.
bool WykonywanieRozkazuSerwera = false;

int32_t WlasnyPid() { return static_cast<int32_t>(getpid()); }

bool KolejkaPowiazana() { return MsgID != 0 && MsgID != -1; }

// 1 a message was taken, 0 none, -1 the queue is gone.
int OdebranoKomunikat(long typ, bool czekac, KomunikatSerweraKasowego* k) {
  for (;;) {
    ssize_t n = msgrcv(MsgID, k, RozmiarTresciKomunikatu, typ, (czekac ? 0 : IPC_NOWAIT) | MSG_NOERROR);
    if (n >= 0) return 1;
    if (errno == EINTR) continue;
    // Waiting, a queue that cannot be read will never bring a command.
    if (czekac || errno == EIDRM || errno == EINVAL) return -1;
    return 0;
  }
}

struct RozkazSerwera {
  char Kod;
  const char* Zakonczenie;
};
constexpr RozkazSerwera TablicaRozkazowSerwera[] = {
    {'a', " wykonal rozkaz AVAILABLE Serwera ###\n"}, {'b', " wykonal rozkaz BREAK Serwera ###\n"},
    {'c', " wykonal rozkaz COUNTER Serwera ###\n"},   {'l', " wykonal rozkaz LINES Serwera ###\n"},
    {'o', " wykonal rozkaz OUTLINES Serwera ###\n"},  {'r', " wykonal rozkaz RESUME Serwera ###\n"},
    {'s', " wykonal rozkaz SUSPEND Serwera ###\n"},
};
constexpr const char* DebugNieznanyRozkaz = " odebral nieznany rozkaz Serwera ###\n";

void DebugowanieRozkazu(char kod) {
  for (const auto& r : TablicaRozkazowSerwera)
    if (r.Kod == kod) return ZapisanieLiniiDebugowaniaSerwera(r.Zakonczenie);
}

// Carries out one command; false when the poll ends with it.
bool WykonanoRozkazSerwera(char kod) {
  switch (kod) {
    case 'a':
      MsgToServer_('A', 0);
      break;
    case 'b':
      UstawienieBledu(56);
      MsgToServer_('B', 0);
      DebugowanieRozkazu(kod);
      return false;
    case 'c':
      MsgToServer_('C', DaneKompletneDoRaportu.Sekwencje);
      break;
    case 'l':
      MsgToServer_('L', DaneKompletneDoRaportu.Wejscie.LinieDanych);
      break;
    case 'o':
      MsgToServer_('O', DaneKompletneDoRaportu.Wyjscie.LinieDanych);
      break;
    case 'r':
      // The line was left to other programs, which may have changed its
      // settings or selected another channel: it is opened and set up again,
      // also when the transport is otherwise kept open (the sales cycle).
      if (FunkcjaWStanieUspienia) {
        WykonywanieRozkazuSerwera = true;
        PonowneOtwarcieTransportu();
        WykonywanieRozkazuSerwera = false;
        if (NumerBledu != 0) return false;
      }
      FunkcjaWStanieUspienia = 0;
      MsgToServer_('R', 0);
      break;
    case 's':
      if (!FunkcjaWStanieUspienia) ZamkniecieTransportuBezwarunkowe();
      FunkcjaWStanieUspienia = 1;
      MsgToServer_('S', 0);
      break;
    default:
      UstawienieBledu(54);
      ZapisanieLiniiDebugowaniaSerwera(DebugNieznanyRozkaz);
      return false;
  }
  DebugowanieRozkazu(kod);
  return true;
}

}  // namespace

int32_t GetMsgID_() { return KolejkaPowiazana() ? MsgID : 0; }

int32_t InitMsgID_(int32_t identyfikator) {
  MsgID = identyfikator;
  return MsgID;
}

bool LinSndMsg(char strona, int32_t wartosc, char kod, int32_t wartosc2) {
  if (!KolejkaPowiazana()) return false;
  KomunikatSerweraKasowego k{};
  if (strona == 'S') {
    k.Typ = wartosc;
    k.Pid = 0;
  } else {
    k.Typ = TypKomunikatuDoSerwera;
    k.Pid = WlasnyPid();
  }
  if (k.Typ <= 0) return false;
  k.Kod = kod;
  k.Wartosc = wartosc2;
  for (;;) {
    if (msgsnd(MsgID, &k, RozmiarTresciKomunikatu, IPC_NOWAIT) == 0) return true;
    if (errno != EINTR) return false;
  }
}

char LinRcvMsg(char strona, int32_t* pidNadawcy, int32_t pid, int32_t* wartosc) {
  if (!KolejkaPowiazana()) return 0;
  long typ = strona == 'S' ? -TypKomunikatuDoSerwera : (pid != 0 ? pid : WlasnyPid());
  KomunikatSerweraKasowego k{};
  if (OdebranoKomunikat(typ, false, &k) != 1) return 0;
  if (pidNadawcy) *pidNadawcy = k.Pid;
  if (wartosc) *wartosc = k.Wartosc;
  return k.Kod;
}

bool MsgToServer_(char kod, int32_t wartosc) { return LinSndMsg('D', 0, kod, wartosc); }

char MsgFromServer_() { return LinRcvMsg('D', nullptr, 0, nullptr); }

void ZapisanieLiniiDebugowaniaSerwera(const char* zakonczenie) {
  if (!DebugowacDzialanieFunkcji) return;
  Printf(0, "%s%s%s%d%s", "###DRIVER: ", NazwaFunkcji, ", PID=", WlasnyPid(), zakonczenie);
}

void ZainicjowanieObslugiKomunikatow() {
  InitMsgID_(static_cast<int32_t>(IdentyfikatorKomunikatuSerweraKasowego));
  if (!KolejkaPowiazana()) return;
  if (DebugowacDzialanieFunkcji) NazwaFunkcji.Dolacz(TablicaParametrowProgramu[0].Widok());
  MsgToServer_('A', 0);
  ZapisanieLiniiDebugowaniaSerwera(DebugWyslanoAvailable);
}

void ObslugaKomunikatowZSerweraKasowewgo() {
  if (!KolejkaPowiazana() || WykonywanieRozkazuSerwera) return;
  for (;;) {
    char kod = 0;
    if (FunkcjaWStanieUspienia) {
      // Suspended: sleep in the queue until the server's next command.  A
      // program started suspended does not hold the line meanwhile.
      if (ZainicjowanoPortSzeregowy) ZamkniecieTransportuBezwarunkowe();
      KomunikatSerweraKasowego k{};
      int r = OdebranoKomunikat(WlasnyPid(), true, &k);
      if (r < 0) {
        // The server's queue is gone: nobody can resume the program.
        UstawienieBledu(54);
        return;
      }
      kod = k.Kod;
    } else {
      kod = MsgFromServer_();
      if (kod == 0) return;
    }
    if (!WykonanoRozkazSerwera(kod)) return;
    if (!FunkcjaWStanieUspienia) return;
  }
}

void ObslugaKomunikatuCDoSerweraKasowego() {
  ++DaneKompletneDoRaportu.Sekwencje;
  const int32_t licznik = DaneKompletneDoRaportu.Sekwencje;
  if (!KolejkaPowiazana() || CoIleSygnalizowacLicznikPoslanychSekwencji == 0 || licznik <= 0 ||
      static_cast<uint32_t>(licznik) % CoIleSygnalizowacLicznikPoslanychSekwencji != 0)
    return;
  MsgToServer_('C', licznik);
  ZapisanieLiniiDebugowaniaSerwera(DebugWyslanoCounter);
}
