// Keys of the notes store, kept apart from the store itself so that the maintenance
// tool can evaluate the index expression DbtIndice(dbt_indice+dbt_orden) too.
#pragma once

#include <cstdint>
#include <string>

// The key of note n: its four bytes, most significant first.
std::string VALTOSTR(uint32_t n);
// The number a four-byte key encodes.
uint32_t STRTOVAL(const std::string& key);
// The index key of a piece from DBT_Indice + DBT_Orden (5 bytes): the note number in
// decimal right-aligned in 6 characters (asterisks when it does not fit), then the
// piece byte.
std::string DBTINDICE(const std::string& key5);
// Makes DbtIndice callable from key expressions (done by every opening path).
void REGISTERDBTINDICE();

