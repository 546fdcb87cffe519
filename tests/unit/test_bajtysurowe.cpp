// The raw byte helpers refuse a line that is not set up for plain TervoESC.
#include <gtest/gtest.h>

#include "frame/bajtysurowe.h"
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/sysseria.h"

// Checks that three raw byte helpers refuse with error 234 on an unsuitable line. The first case
// is a closed port under TervoESC, the second an open one under TervoSTX, and the extended number
// tells helper and cause apart. Both are set through globals that outlive the test, so it resets
// them at the end.
TEST(BajtySurowe, RefuseWithoutATervoESCLine) {
  struct Przypadek {
    uint8_t otwarty;
    int32_t protokol;
    int32_t wyslanie, odbior, wzorzec;  // extended numbers of error 234
  } przypadki[] = {{0, ProtokolTervoESC, 1, 3, 5}, {1, ProtokolTervoSTX, 2, 4, 6}};
  const uint8_t otwartyPrzed = ZainicjowanoPortSzeregowy;
  for (const auto& p : przypadki) {
    ZainicjowanoPortSzeregowy = p.otwarty;
    TypProtokoluTransmisji = p.protokol;
    uint8_t bajty[4] = {1, 2, 3, 4};
    // Starts at 99 so that the 0 checked below must come from the refused call.
    std::size_t ile = 99;
    NumerBledu = 0;
    EXPECT_EQ(PoslanieNBajtow(bajty, 4), 234);
    EXPECT_EQ(NumerBleduRozszerzonego, p.wyslanie);
    NumerBledu = 0;
    EXPECT_EQ(OdebranieNBajtow(bajty, 4), 234);
    EXPECT_EQ(NumerBleduRozszerzonego, p.odbior);
    NumerBledu = 0;
    EXPECT_EQ(OdebranieBajtowZawierajacychWzorzec(bajty, 4, bajty, 1, &ile), 234);
    EXPECT_EQ(NumerBleduRozszerzonego, p.wzorzec);
    EXPECT_EQ(ile, 0u);
  }
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  ZainicjowanoPortSzeregowy = otwartyPrzed;
  TypProtokoluTransmisji = ProtokolTervoESC;
}
