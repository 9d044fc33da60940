#include "data/historial.h"

namespace {
std::string& Usuario() {
  static std::string c;
  return c;
}
bool& Instalada() {
  static bool l = false;
  return l;
}
}  // namespace

void HISTUSUARIO(const std::string& cUsuario) { Usuario() = cUsuario.substr(0, 20); }
std::string HISTUSUARIO() { return Usuario(); }
void HISTINSTALA() { Instalada() = true; }
bool HISTINSTALADA() { return Instalada(); }

std::vector<THistLinea> HISTENTRADA(uint32_t, const std::string&, std::string* cError) {
  if (cError) cError->clear();
  return {};
}

std::vector<THistLinea> HISTLINEAS(int32_t, int32_t, uint32_t, const std::string&,
                                   std::string* cError) {
  if (cError) cError->clear();
  return {};
}

std::vector<THistBorrada> HISTBORRADAS(int32_t, int32_t, int, const std::string&,
                                       std::string* cError) {
  if (cError) cError->clear();
  return {};
}

bool HISTRECUPERA(uint32_t, int, uint32_t* nNueva, std::string* cError, const std::string&) {
  if (nNueva) *nNueva = 0;
  if (cError) *cError = "El historial no está disponible";
  return false;
}

int HISTPURGA(int, const std::string&) { return 0; }
