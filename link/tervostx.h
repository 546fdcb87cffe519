// The TervoSTX frame protocol: the frame record and its header, building
// the data section of a request, sending and receiving frames, the device's
// result codes, the field look-ups of an answer and the checks of single
// values.
//
// Every request is made in one order: SetFrameHeaderForNextCommandId,
// CStringToFrameString per value, MergeTFraMeStrings into the data section,
// SendFrame, ReceiveAnswerFrame, then the look-ups by descriptor letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "frame/napis.h"

// ---- Control bytes of the protocol.
inline constexpr char ZnakSTX = 0x02;
inline constexpr char ZnakETX = 0x03;
inline constexpr char ZnakFS = 0x1C;  // ends the header
inline constexpr char ZnakGS = 0x1D;  // header fields, fields of the data section
inline constexpr char ZnakRS = 0x1E;  // sub-fields
inline constexpr char ZnakUS = 0x1F;  // elements

// Characters of one value.
inline constexpr std::size_t DlugoscTekstuTFraMeString = 4099;
// Bytes of a received frame from STX to ETX.
inline constexpr int32_t MaksymalnaDlugoscRamki = 1024;
// The highest command id an answer header may carry; the id after it is 1.
inline constexpr int32_t NajwyzszyNumerRozkazu = 999999999;

// One value of a frame.
struct TFraMeString {
  char dsc = 0;                                  // descriptor letter, 0 for none
  char text[DlugoscTekstuTFraMeString + 1] = {};  // `length` characters (always NUL-ended here)
  int32_t length = 0;
  uint32_t value = 0;   // the number in the text, set by the number checks
  uint8_t present = 0;  // 1: sent even when empty (as its bare letter)
  uint8_t pole = 0;     // the input field the value came from, 0 none

  std::string_view Widok() const { return {text, static_cast<std::size_t>(length)}; }
  // Replaces the characters (cut at the capacity); dsc, value, present stay.
  void UstawTekst(std::string_view s);
  void DolaczTekst(std::string_view s);
  void DolaczZnak(char c);
};

// A frame: the seven header fields, the data section and the check
// characters of a received frame.
struct TFraMe {
  TFraMeString command_id;
  TFraMeString receiver_status;
  TFraMeString frame_no;
  TFraMeString max_frame_no;
  TFraMeString data_transformation;
  TFraMeString direction;
  TFraMeString sender;
  TFraMeString data_section;
  TFraMeString crc;
};

extern TFraMe TF_RamkaDoPoslania;   // the request being built and sent
extern TFraMe TF_RamkaOdebrana;     // the last frame whose check characters were right
extern TFraMeString TFS_Rozkaz;     // the command mnemonic of the request
extern TFraMeString TFS_NapisPomocniczy;  // scratch value of callers
extern int32_t NextCommandId;       // id of the last request; 0 until the first
extern Napis DataTransformation;    // field 2 of FRAMENR.TXT
// The PLU that an answer with result code 104 or 105 names.
extern int32_t NrPLUWKonflikcieDlaProtokoluTervoSTX;

// ---- Frame header and data section.
void SetFrameHeaderForNextCommandId(TFraMe* ramka);
// The value of a text.  A text holding one of the frame's control bytes
// (STX, ETX, FS, GS, RS, US) is never put into a frame: error 11 is set
// (when no error is set yet), the value is left out of the frame, and a
// non-zero `numerPolaWejscia` becomes the field number of the report.
void CStringToFrameString(const char* tekst, char dsc, TFraMeString* cel, uint8_t numerPolaWejscia = 0);
void ResetFrameString(TFraMeString* s);
// The parts joined by the separator into `cel` (Merge: the parts only;
// Concat: after what `cel` holds).  A result that does not fit a value is
// never cut: error 11 is set (when no error is set yet), naming the input
// field of the first part that does not fit, and `cel` is left empty, so
// that no request goes out.
void MergeTFraMeStrings(TFraMeString* cel, char dsc, char separator, std::initializer_list<const TFraMeString*> czesci);
void ConcatTFraMeStrings(TFraMeString* cel, char separator, std::initializer_list<const TFraMeString*> czesci);
void FrameStringToCString(const TFraMeString& s, Napis& cel);
void FrameDataStringToFileCString(const TFraMeString& s, Napis& cel);
// Field 2 of the first data line of FRAMENR.TXT into DataTransformation.
void OdczytanoDataTransformation();

// The wire bytes of a frame to send: STX, header, FS, data section, four
// check characters, ETX.  Returns the count; bytes beyond `pojemnosc` are
// not written (the count is still the full one).
std::size_t ZakodowanieRamki(const TFraMe& ramka, uint8_t* bajty, std::size_t pojemnosc);
// CRC-16/ARC step (reflected A001h, start 0).
uint16_t UaktualnienieCRC16(uint16_t crc, uint8_t bajt);
uint16_t CRC16(const uint8_t* bajty, std::size_t n);

// ---- Sending and receiving.
uint8_t SendFrame(const TFraMe& ramka);
uint8_t SendFrameWithoutServerMessagesHandling(const TFraMe& ramka);
uint8_t ReceiveFrame(TFraMe* cel);
// True when an error is set (the answer is not a success).
bool ReceiveAnswerFrame(const TFraMe& zadanie, TFraMe* odpowiedz);
bool IsErrorInAnswerFrame(const TFraMe& zadanie, const TFraMe& odpowiedz);
bool ReceiverStatusIsOK(const TFraMeString& s);
bool KnownDataTransformation(const TFraMeString& s);
bool DirectionIsOK(const TFraMeString& s);
// The log line of one frame ("PC > " sent, "PC < " received) with the
// cashier passwords and network keys masked.
void WriteTFraMeStringToLogFiles(const uint8_t* bajty, std::size_t n, bool odebrana);

// While one of these stands (and was asked to hold), the log lines of the
// frames are kept back and written when it goes: a step that must come
// before anything else after an answer (the flag of a committed page) is
// not preceded by a log write.
class WstrzymanieLoguRamek {
 public:
  explicit WstrzymanieLoguRamek(bool wstrzymac);
  ~WstrzymanieLoguRamek();
  WstrzymanieLoguRamek(const WstrzymanieLoguRamek&) = delete;
  WstrzymanieLoguRamek& operator=(const WstrzymanieLoguRamek&) = delete;

 private:
  bool wstrzymano_;
};
// The same line as text (without the date), for the log writer and tests.
void ZbudowanieLiniiLoguRamki(const uint8_t* bajty, std::size_t n, bool odebrana, Napis& linia);
// Checks received bytes from STX to ETX and splits them into the frame
// record, as ReceiveFrame does after reception; result in NumerBledu.
// `sumaZgodna` tells whether the check characters were right.
uint8_t SprawdzenieIRozbiorRamki(const uint8_t* bajty, std::size_t n, TFraMe* cel, bool* sumaZgodna = nullptr);
// Frames that have passed their check characters since the process began.
extern uint32_t LicznikRamekOdebranych;

// A whole request in its own records (the shared ones are left as they
// were): the header for the next id, the data section of the mnemonic and
// the fields, sending and the answer.  True when the answer carries result
// code 0.
bool WykonanoZadanieTervoSTX(TFraMe& zadanie, TFraMe& odpowiedz, const char* mnemonik,
                             std::initializer_list<const TFraMeString*> pola);
// The last wait for an answer (ReceiveAnswerFrame, within a request above
// or on its own) ended on the request's own answer, whatever its result
// code: not on a reception error, nor after frames of other requests.
// False after a request that was not sent.
extern bool OdebranoOdpowiedzNaZadanie;

// ---- Look-ups.
void GetFieldFromSectionByNumber(const TFraMeString& sekcja, uint32_t n, TFraMeString* cel);
bool GetSubTFSStringFromTFSStringByDSC(const TFraMeString& s, char separator, char dsc, uint32_t n, uint32_t ile,
                                       TFraMeString* cel);
bool GetFieldFromSectionByDSC(const TFraMeString& s, char dsc, uint32_t n, uint32_t ile, TFraMeString* cel);
bool GetSubfieldFromFieldByDSC(const TFraMeString& s, char dsc, uint32_t n, uint32_t ile, TFraMeString* cel);
bool GetElementFromSubfieldByDSC(const TFraMeString& s, char dsc, uint32_t n, uint32_t ile, TFraMeString* cel);
// The number of parts beginning with the letter (no error set).
uint32_t LiczbaCzesciZLitera(const TFraMeString& s, char separator, char dsc);

// ---- Trimming.
void FrameStringTrimLeft(TFraMeString* s, char znak);
void FrameStringTrimRight(TFraMeString* s, char znak);
void FrameStringTrimLeftAndRight(TFraMeString* s, char znak);
void FrameStringTrimLeftSpaces(TFraMeString* s);
void FrameStringTrimRightSpaces(TFraMeString* s);
void FrameStringTrimLeftAndRightSpaces(TFraMeString* s);
void FrameStringTrimLeftZeros(TFraMeString* s);

// ---- Number checks.
// The one reading of an unsigned number in a text: decimal digits that fit
// 32 bits, spaces on either side, nothing else (no sign, not empty).
bool LiczbaBezZnaku(std::string_view t, uint32_t* wynik);
// An unsigned decimal number of 32 bits, spaces on either side; a sign is
// refused (a device's "-1" is no count, no PLU and no type).
bool FrameStringContainsIntNumber(TFraMeString* s, uint32_t domyslna, bool pustaDozwolona);
// The 32-bit numbers that travel as signed decimal text: a "-" gives the
// two's complement, so that 4294967295 sent as -1 comes back as it was sent.
bool FrameStringContainsSignedIntNumber(TFraMeString* s, uint32_t domyslna, bool pustaDozwolona);
bool FrameStringContainsIntNumberFromSpecifiedRange(TFraMeString* s, uint32_t najnizsza, uint32_t najwyzsza,
                                                    uint32_t domyslna, bool pustaDozwolona);
bool FrameStringContainsBitNumber(TFraMeString* s);
bool FrameStringContainsTaxRate(TFraMeString* s);

// ---- Value checks.
bool FrameStringContainsZero(TFraMeString* s);
bool FrameStringContainsQuantity(TFraMeString* s);
bool FrameStringContainsPriceOrAmount(TFraMeString* s, int32_t precyzjaWe, int32_t precyzjaWy);
bool FrameStringContainsBarcode(TFraMeString* s);
bool FrameStringContainsBarcodePrefix(TFraMeString* s);
bool FrameStringContainsCurrencyConversionRate(TFraMeString* s);
bool FrameStringContainsDate(TFraMeString* s);
bool FrameStringContainsTime(TFraMeString* s);
bool FrameStringContainsPercent(TFraMeString* s);
bool FrameStringContainsDiscountCardText(TFraMeString* s);
bool FrameStringContainsClerkMessagePart(TFraMeString* s);

// ---- Prices.
int32_t GetPrecision(int32_t rodzaj);
bool CheckPrecision(const TFraMeString& s, int32_t precyzja);
void RemoveDecimalPoint(TFraMeString* s);
void AddDecimalPoint(TFraMeString* s, int32_t precyzja);
