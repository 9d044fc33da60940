/*
 * Turns raw diary records and single stored fields from the history into the day view's text.
 * CampoDe cuts a field's bytes out of a record using the offsets and widths of the HISTJORNEL
 * layout. HISTVALOR formats those bytes according to the field's name and uses the catalogues to
 * turn codes into names. HISTENTRADATXT walks the fields in the grid's order and joins each
 * non-empty "Title: value" pair. HISTDIA reads the entry's day from the record that applies to the
 * line's kind.
 */
#include "diary/historial_texto.h"

#include "data/code_text.h"
#include "data/historial_tabla.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "qt/text_codec.h"

namespace {

// The diary's fields in the grid's order of columns.
const char* const kOrden[] = {"FECHA",   "HORA",     "NOTAS",     "ESTADO",   "TIPOINSEM",
                              "EVENTO",  "TRABAJO",  "NUMERO",    "PROTOCOLO", "ESPONJAS",
                              "ENVIADO", "CONFIRMADO", "CONTROLA"};

// An empty string also counts as blank, because find_first_not_of returns npos.
bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

// Only trailing blanks are cut; leading ones stay.
QString Recorta(const std::string& c) {
  std::string s = c;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return xb::qt::FromAnsi(s);
}

// A blank code yields empty text, which drops the field. A named code keeps its padding, followed
// by two spaces and the name, while an unnamed code is trimmed.
QString ConNombre(const std::string& cCodigo, const QString& cNombre) {
  if (EnBlanco(cCodigo)) return {};
  return cNombre.isEmpty() ? Recorta(cCodigo) : xb::qt::FromAnsi(cCodigo) + QStringLiteral("  ") + cNombre;
}

// Returns empty when the layout lacks the name or the record is too short to hold the field.
std::string CampoDe(const std::string& cRegistro, const char* cNombre) {
  for (const xb::FieldDef& f : HISTJORNEL()) {
    if (f.name == cNombre && cRegistro.size() >= f.offset + f.width) return cRegistro.substr(f.offset, f.width);
  }
  return {};
}

}  // namespace

QString HISTCOLUMNA(const std::string& cCampo) {
  static const std::pair<const char*, const char*> kTitulos[] = {
      {"FECHA", "Fecha"},         {"HORA", "Hora"},
      {"NOTAS", "Notas"},         {"ESTADO", "Estado"},
      {"TIPOINSEM", "Tipo"},      {"EVENTO", "Evento"},
      {"TRABAJO", "Trabajo"},     {"NUMERO", "Número"},
      {"PROTOCOLO", "Protocolo enviado"}, {"ESPONJAS", "Esponjas mandadas"},
      {"ENVIADO", "Datos enviados"}, {"CONFIRMADO", "Confirmado"},
      {"CONTROLA", "Técnico"},
  };
  for (const auto& [c, t] : kTitulos) {
    if (cCampo == c) return QString::fromUtf8(t);
  }
  // An unknown field is titled with its own name.
  return QString::fromStdString(cCampo);
}

QString HISTVALOR(const std::string& cCampo, const std::string& cBytes, int32_t nDia,
                  const THistCatalogos& oCat) {
  if (cCampo == "FECHA") {
    int32_t nJdn = 0;
    // A blank or unparsable date yields empty text.
    if (EnBlanco(cBytes) || !xb::ParseDtos(cBytes, &nJdn)) return {};
    return DTOC2(JDNTODATE(nJdn));
  }
  if (cCampo == "HORA") return SHOWHORA(xb::qt::FromAnsi(cBytes));
  // Padded to one character, so a blank state reaches ESTADO as " ".
  if (cCampo == "ESTADO") return ESTADO(Recorta(cBytes).leftJustified(1, QLatin1Char(' ')));
  if (cCampo == "NUMERO") return NUMEROJORNEL(Recorta(cBytes).trimmed().toDouble());
  if (cCampo == "EVENTO") {
    return EVENTOTXT(cBytes, nDia, oCat.oGanaderia, oCat.oGanBaja, oCat.oEvento);
  }
  if (cCampo == "TRABAJO") {
    return ConNombre(cBytes, TRABAJOTXT(xb::qt::FromAnsi(cBytes), oCat.oTrabajo));
  }
  if (cCampo == "CONTROLA") {
    return ConNombre(cBytes, TECNICOTXT(xb::qt::FromAnsi(cBytes), oCat.oControlador));
  }
  // A blank type is shown as "L".
  if (cCampo == "TIPOINSEM") return EnBlanco(cBytes) ? QStringLiteral("L") : Recorta(cBytes);
  // NOTAS and the marks: set or not.
  return EnBlanco(cBytes) ? QString() : QStringLiteral("S");
}

QString HISTCLASETXT(THistClase nClase) {
  switch (nClase) {
    case THistClase::kAlta: return QStringLiteral("Alta");
    case THistClase::kBaja: return QStringLiteral("Baja");
    case THistClase::kRecupera: return QStringLiteral("Recuperada");
    default: return QStringLiteral("Cambio");
  }
}

QString HISTENTRADATXT(const std::string& cRegistro, const THistCatalogos& oCat) {
  int32_t nDia = 0;
  // If parsing fails, nDia stays 0.
  xb::ParseDtos(CampoDe(cRegistro, "FECHA"), &nDia);
  QStringList a;
  for (const char* c : kOrden) {
    const std::string cBytes = CampoDe(cRegistro, c);
    // ESTADO passes even when blank, so a pending entry still shows its state.
    if (EnBlanco(cBytes) && std::string(c) != "ESTADO") continue;
    const QString v = HISTVALOR(c, cBytes, nDia, oCat);
    // A value that formats to empty text drops its field too.
    if (!v.isEmpty()) a << HISTCOLUMNA(c) + QStringLiteral(": ") + v;
  }
  return a.join(QStringLiteral("; "));
}

int32_t HISTDIA(const THistLinea& l) {
  // A deletion's day comes from the record before the change; the other kinds use the record after
  // it.
  const std::string& r = l.nClase == THistClase::kBaja ? l.cAntes : l.cDespues;
  // A change line returns 0 before any parsing.
  if (l.nClase == THistClase::kCambio) return 0;
  int32_t n = 0;
  xb::ParseDtos(CampoDe(r, "FECHA"), &n);
  return n;
}
