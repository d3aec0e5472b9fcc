/*
 * Builds the catalogue's entries and expands each one into the concrete texts the station may
 * send. An entry has either fixed forms, or settings plus a builder. combine enumerates every
 * combination of the settings' values; variants feeds each combination to the builder, and
 * shownForms does the same with placeholder settings pinned to their placeholders. problems() runs
 * every variant through AnalyseStatement and checks names, texts, leaked placeholders and called
 * functions against the Oracle list and the functions registered with addSchemaFunction, so those
 * must be added before it is called.
 */
#include "database/statement_catalogue.h"

#include "database/tfrm_db.h"

#include <QSet>

namespace {

// Label and text are the same string for each value, and the placeholder is the key in braces,
// e.g. {BGQJTYX}.
TextSetting dayCount(const QString& key, const QString& meaning) {
    // No day, a week, and the largest count the settings check lets through.
    return {key,
            meaning,
            {{QStringLiteral("0"), QStringLiteral("0")},
             {QStringLiteral("7"), QStringLiteral("7")},
             {QStringLiteral("99999"), QStringLiteral("99999")}},
            QLatin1Char('{') + key + QLatin1Char('}')};
}

// The combinations of the settings' values, each as values by key and a label.
void combine(const QList<TextSetting>& settings, int index, SettingValues& values,
             QStringList& labels, QList<QPair<SettingValues, QString>>& out) {
    // Depth-first over the settings in order, with the first setting varying slowest. With BGQJTYX
    // (0, 7, 99999) and BTSWCXMZLXM (0, 101,102,9001) it yields six combinations, the first
    // labelled "BGQJTYX=0, BTSWCXMZLXM=0". An empty settings list gives one combination with empty
    // values and label; a setting without values gives none.
    if (index == settings.size()) {
        out.append({values, labels.join(QStringLiteral(", "))});
        return;
    }
    const TextSetting& s = settings[index];
    for (const TextSetting::Value& v : s.values) {
        // The value under the key is overwritten by the next value, and the label is popped after
        // each call, so each value's label reaches only its own combinations.
        values[s.key] = v.text;
        labels.append(s.key + QLatin1Char('=') + v.label);
        combine(settings, index + 1, values, labels, out);
        labels.removeLast();
    }
}

} // namespace

TextSetting ReportDaysSetting() {
    return dayCount(QStringLiteral("BGQJTYX"),
                    QStringLiteral("LIS.INI [ZZQD] BGQJTYX: the report window in days back from "
                                   "today; one to five digits, checked before use"));
}

TextSetting CollectionDaysSetting() {
    return dayCount(QStringLiteral("JYXMCJYXTS"),
                    QStringLiteral("LIS.INI [ZZQD] JYXMCJYXTS: the window of items not yet "
                                   "collected, in days; one to five digits, checked before use"));
}

// A single number and a comma list, so the grammar check tries both shapes of the item list.
TextSetting ExcludedItemsSetting() {
    return {QStringLiteral("BTSWCXMZLXM"),
            QStringLiteral("LIS.INI [ZZQD] BTSWCXMZLXM: item ids (ZLXMID) left out of the "
                           "pending lookups; whole numbers separated by commas, checked before "
                           "use"),
            {{QStringLiteral("0"), QStringLiteral("0")},
             {QStringLiteral("101,102,9001"), QStringLiteral("101,102,9001")}},
            QStringLiteral("{BTSWCXMZLXM}")};
}

QList<StatementVariant> CatalogueEntry::variants() const {
    // Entries without a builder return their fixed forms unchanged.
    if (!build)
        return forms;
    QList<QPair<SettingValues, QString>> combinations;
    SettingValues values;
    QStringList labels;
    combine(settings, 0, values, labels, combinations);
    QList<StatementVariant> out;
    for (const auto& c : combinations)
        out.append({c.second, build(c.first)});
    return out;
}

QList<StatementVariant> CatalogueEntry::shownForms() const {
    if (!build)
        return forms;
    // Settings with a placeholder are shown by it; choices give a text per value.
    QList<TextSetting> choices;
    SettingValues shown;
    // A setting with a placeholder is pinned to it in the starting values, so the builder receives
    // the placeholder text; only settings without one are enumerated. BGQJTYX plus a two-value
    // choice gives two forms, labelled by the choice alone.
    for (const TextSetting& s : settings) {
        if (s.placeholder.isEmpty())
            choices.append(s);
        else
            shown[s.key] = s.placeholder;
    }
    QList<QPair<SettingValues, QString>> combinations;
    QStringList labels;
    combine(choices, 0, shown, labels, combinations);
    QList<StatementVariant> out;
    for (const auto& c : combinations)
        out.append({c.second, build(c.first)});
    return out;
}

StatementAnalysis CatalogueEntry::analysis() const {
    StatementAnalysis all;
    // The kind comes from the first variant; the bind, table, function and sequence lists are
    // unions over all variants.
    for (const StatementVariant& v : variants())
        all.merge(AnalyseStatement(v.text()));
    return all;
}

CatalogueEntry& StatementCatalogue::add(const QString& name, const QString& sentFrom,
                                        const QString& text) {
    // One text becomes a one-line list, and that becomes a single unlabelled form.
    return add(name, sentFrom, QStringList{text});
}

CatalogueEntry& StatementCatalogue::add(const QString& name, const QString& sentFrom,
                                        const QStringList& lines) {
    return addForms(name, sentFrom, {{QString(), lines}});
}

CatalogueEntry& StatementCatalogue::add(const QString& name, const QString& sentFrom,
                                        const QList<TextSetting>& settings,
                                        const StatementBuilder& build) {
    CatalogueEntry e;
    e.name = name;
    e.sentFrom = sentFrom;
    e.settings = settings;
    e.build = build;
    m_entries.append(e);
    // The returned reference points into m_entries and is for chaining right after the call
    // (onBothConnections, usesIndex); a later append can reallocate the list.
    return m_entries.last();
}

CatalogueEntry& StatementCatalogue::addForms(const QString& name, const QString& sentFrom,
                                             const QList<StatementVariant>& forms) {
    CatalogueEntry e;
    e.name = name;
    e.sentFrom = sentFrom;
    e.forms = forms;
    m_entries.append(e);
    return m_entries.last();
}

void StatementCatalogue::addSchemaFunction(const QString& name, const QString& meaning) {
    // Names are stored upper case, and a repeat is ignored, so the first meaning is kept.
    if (!isSchemaFunction(name.toUpper()))
        m_functions.append({name.toUpper(), meaning});
}

void StatementCatalogue::addReportJudgementFunctions() {
    addSchemaFunction(QStringLiteral("SF_JUDGE_RESULT_ZY"),
                      QStringLiteral("(run date, specimen number): whether the report holds "
                                     "abnormal results (column LX0000)"));
    addSchemaFunction(QStringLiteral("SF_JUDGE_RESULT_JZ"),
                      QStringLiteral("(run date, specimen number): whether the report holds "
                                     "critical results (column SFJJ00)"));
}

bool StatementCatalogue::isSchemaFunction(const QString& upperName) const {
    for (const auto& f : m_functions) {
        // The comparison is exact, so callers pass the upper-case name.
        if (f.first == upperName)
            return true;
    }
    return false;
}

QStringList StatementCatalogue::problems() const {
    QStringList faults;
    QSet<QString> names;
    for (const CatalogueEntry& e : m_entries) {
        // A name already seen is reported at each later entry that reuses it; its first entry is
        // not reported.
        if (names.contains(e.name))
            faults << e.name + QStringLiteral(": the name is used twice");
        names.insert(e.name);
        const QList<StatementVariant> texts = e.variants();
        // No texts means empty forms, or a setting with no values, which leaves no combination for
        // the builder.
        if (texts.isEmpty())
            faults << e.name + QStringLiteral(": no text");
        for (const StatementVariant& v : texts) {
            const QString where = v.label.isEmpty() ? e.name : e.name + " [" + v.label + "]";
            if (v.text().trimmed().isEmpty())
                faults << where + QStringLiteral(": empty text");
            for (const TextSetting& s : e.settings) {
                // Variants use the settings' real values, so a placeholder found in a text was
                // written into it directly rather than substituted.
                if (!s.placeholder.isEmpty() && v.text().contains(s.placeholder))
                    faults << where + QStringLiteral(": the placeholder %1 reached the text")
                                          .arg(s.placeholder);
            }
            // Functions are checked per variant, so a call that only one setting value brings in
            // is still caught and reported under that variant's label.
            for (const QString& f : AnalyseStatement(v.text()).functions) {
                if (!IsOracleBuiltinFunction(f) && !isSchemaFunction(f))
                    faults << where +
                                  QStringLiteral(": calls %1, which is neither an Oracle function "
                                                 "nor a known function of the hospital schema")
                                      .arg(f);
            }
        }
        for (const TextSetting& s : e.settings) {
            if (s.values.isEmpty())
                faults << e.name +
                              QStringLiteral(": the setting %1 has no value to try").arg(s.key);
        }
    }
    return faults;
}

void AddDatabaseStatements(StatementCatalogue& c) {
    // The keep-alive stays on the main connection only, the default for a new entry.
    c.add(QStringLiteral("database.keepAlive"),
          QStringLiteral("data module, every 10 seconds on the main connection (qryGeneral); "
                         "a failure reopens the connection"),
          kKeepAliveProbe);
    // Both connections end their writing steps so (the first one its session row).
    c.addForms(QStringLiteral("database.commit"),
               QStringLiteral("after every writing step: session rows, error rows, card-reader "
                              "library version, staff digest, receipt print counts"),
               {{QStringLiteral("as written at start-up, in card reading and error rows"),
                 {QStringLiteral("Commit")}},
                {QStringLiteral("as written in the sign-in"), {QStringLiteral("COMMIT")}},
                {QStringLiteral("as written in the sign-in and the return receipts"),
                 {QStringLiteral("commit")}}})
        .onBothConnections();
    // Each spelling the station sends is its own form, so every exact text is checked and
    // documented; like commit, it runs on both connections.
    c.addForms(
         QStringLiteral("database.rollback"), QStringLiteral("when a writing step failed"),
         {{QStringLiteral("as written at start-up, in card reading, error rows and the "
                          "desk sign-in"),
           {QStringLiteral("RollBack")}},
          {QStringLiteral("as written in the return receipts"), {QStringLiteral("rollback")}}})
        .onBothConnections();
}
