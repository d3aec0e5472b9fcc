#pragma once

#include <QString>

namespace queryresult {

// A value of the site's settings file (an INI file in GBK): the text after the first "=" of
// the key's line in the section, blanks trimmed; section and key compare without regard to
// case. Empty when the file, section or key is missing.
QString ReadSiteSetting(const QString& path, const QString& section, const QString& key);

} // namespace queryresult
