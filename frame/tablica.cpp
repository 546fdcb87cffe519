/*
 * Gives the shared table its storage, zeroed before any code runs.
 */
#include "frame/tablica.h"

uint8_t Tablica8kB[RozmiarTablicy8kB];
