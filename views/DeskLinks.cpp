/*
 * Disconnects each stored connection, then empties the list so later Link or destructor calls
 * start clean.
 */
#include "views/DeskLinks.h"

void DeskLinks::Release()
{
    for (const QMetaObject::Connection &link : std::as_const(m_links))
        QObject::disconnect(link);
    m_links.clear();
}
