#include "db/connection_watch.h"

#include "db/database.h"

namespace kw {

ConnectionWatch::Poll ConnectionWatch::poll(const QString& table, const QDateTime& remembered) {
    if (lost_) {
        if (!db_.reconnect())
            return Poll::StillLost;
        lost_ = false;
        return Poll::Restored;
    }
    if (!db_.ping()) {
        // A server restarted meanwhile drops every session: a new one may open at once.
        if (db_.reconnect())
            return Poll::Restored;
        lost_ = true;
        return Poll::Lost;
    }
    return db_.ReadRefreshMark(table) != remembered ? Poll::Changed : Poll::Unchanged;
}

QString ConnectionWatch::lostMessage() {
    return QStringLiteral("Utracono połączenie z bazą danych na serwerze.\n"
                          "Program połączy się ponownie, gdy serwer znów będzie dostępny, "
                          "i odświeży listę dokumentów.");
}

} // namespace kw
