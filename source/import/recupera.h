// The repair, at start-up, of an import cut short (the program killed or the machine
// stopped in the middle of a step). For each step of the import, in the data
// directory (see importar.h for the files and the order of the renames):
//
//   local table  temporary   what happened                 repair
//   present      present     the copy was not finished     the temporary table goes
//   missing      present     killed between the renames    the temporary table, which
//                                                          is whole, takes its place
//   missing      missing     put-back of ".seg" not done   ".seg" becomes the local
//                            (with ".seg" present)         table again
//
// Whenever a table is put in place its index file goes, so that the start-up builds it
// again for that table. A temporary table held open (another seat is importing) is
// left alone.
#pragma once

#include <string>
#include <vector>

// Returns a Spanish line for each repair that failed; empty when all is in order.
std::vector<std::string> RECUPERAIMPORTACION();
