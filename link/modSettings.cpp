#include "link/modSettings.h"

qint16 gPort = 0;
QString gSettings;
qint16 gUnit = 0;
QString gInterval;
