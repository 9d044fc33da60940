// Points the table layer's reports at the message dialogs: what the engine cannot do
// for the user (a record locked by another seat, a table held exclusively...) is told
// at once, in Spanish, and REDUSE asks whether to retry.
#pragma once

#include <QStringList>
#include <string>

#include "dataset/lock_policy.h"

// Installs both hooks; called once at start-up.
void INSTALLDATAMESSAGES();

// The lines shown for an event of the table layer.
QStringList DATAEVENTTEXT(xb::DataEvent nEvent, const std::string& cTabla, const xb::Status& oStatus);

// The retry-or-cancel question of REDUSE; true for "Reintentar".
bool DATARETRY(const std::string& cMensaje);
