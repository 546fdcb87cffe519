// Transport and server queue of a build without the serial layer: no
// transport opens (error 62 where one is needed) and no queue is bound.
#include "link/msgqueue.h"
#include "link/sysseria.h"

uint8_t BylTimeout = 0;
uint8_t ZainicjowanoPortSzeregowy = 0;
void InicjujKompletniePortSzeregowy() {}
int OdinicjujPortSzeregowy() { return 0; }
int32_t GetMsgID_() { return 0; }
int32_t InitMsgID_(int32_t identyfikator) { return identyfikator; }
bool MsgToServer_(char, int32_t) { return true; }
void ZainicjowanieObslugiKomunikatow() {}
