#include "cards/card_kind_table.h"

#include "cards/card_statements.h"
#include "core/station.h"
#include "database/query.h"
#include "database/sql_helpers.h"
#include "database/tfrm_db.h"

QStringList DatabaseCardKinds::codes() {
    QStringList result;
    m_query.open();
    for (m_query.first(); !m_query.eof(); m_query.next())
        result.append(m_query.asText(QStringLiteral("KLDH00")));
    m_query.close();
    return result;
}

QStringList DatabaseCardKinds::groupKinds(const QString& group) {
    PrepareQuery(m_query, card_statements::groupKinds(group));
    return codes();
}

QStringList DatabaseCardKinds::kindsNamed(const QString& code) {
    // The code comes from the settings file and is bound, not pasted. Both sides lose their
    // trailing blanks, so that a fixed-width KLDH00 column matches as it would a literal.
    PrepareQuery(m_query, card_statements::kindNamed(), {{QStringLiteral("KLDH00"), code}});
    return codes();
}

void BuildReaderConfiguration(Station& station, TfrmDB& db) {
    DatabaseCardKinds kinds(db.qryGeneral);
    BuildReaderConfiguration(station, kinds);
}
