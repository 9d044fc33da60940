/*
 * Maps a postal code to the name of the Spanish province its first two digits number, from a table
 * of 50 names.
 */
#include "catalogues/provincia.h"

#include <array>

namespace {

// Index: the code less one.
constexpr std::array<const char*, 50> kProvincias = {
    "Alava",      "Albacete",    "Alicante",   "Almería",     "Avila",
    "Badajoz",    "Illes Balears", "Barcelona", "Burgos",     "Cáceres",
    "Cádiz",      "Castellón",   "Ciudad Real", "Córdoba",    "A Coruña",
    "Cuenca",     "Girona",      "Granada",    "Guadalajara", "Guipúzcoa",
    "Huelva",     "Huesca",      "Jaén",       "León",        "Lleida",
    "La Rioja",   "Lugo",        "Madrid",     "Málaga",      "Murcia",
    "Navarra",    "Ourense",     "Asturias",   "Palencia",    "Las Palmas",
    "Pontevedra", "Salamanca",   "Santa Cruz de Tenerife", "Cantabria", "Segovia",
    "Sevilla",    "Soria",       "Tarragona",  "Teruel",      "Toledo",
    "Valencia",   "Valladolid",  "Vizcaya",    "Zamora",      "Zaragoza"};

}  // namespace

QString PROVINCIA(const QString& cPostal) {
  // Takes the first two characters and pads a single one on the left: "7" becomes "07", "28001"
  // becomes "28".
  const QString cCodigo = cPostal.left(2).rightJustified(2, QLatin1Char('0'));
  bool lOk = false;
  const int n = cCodigo.toInt(&lOk);
  // Only two digits name a province: "+1" or " 7" are no code.
  if (!lOk || !cCodigo.at(0).isDigit() || !cCodigo.at(1).isDigit()) return {};
  // Codes 01 to 50 only: "00" and "51" or more give an empty name.
  if (n < 1 || n > static_cast<int>(kProvincias.size())) return {};
  // The name is kept as UTF-8 text: code 28 reads index 27, "Madrid".
  return QString::fromUtf8(kProvincias[static_cast<size_t>(n - 1)]);
}
