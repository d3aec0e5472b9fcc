/*
 * Looks up one setting under the upper-cased "SECTION/KEY" name readKeyValues builds, reading at
 * most the file's first mebibyte.
 */
#include "site_settings.h"

#include "common/site_ini.h"

namespace queryresult {

QString ReadSiteSetting(const QString& path, const QString& section, const QString& key) {
    return site_ini::readKeyValues(path, 1024 * 1024)
        .value(section.trimmed().toUpper() + QLatin1Char('/') + key.trimmed().toUpper());
}

} // namespace queryresult
