/*
 * Maps window class names to factories in a list kept in registration order; every lookup scans
 * that list and compares names without regard to case.
 */
#include "startup/window_registry.h"

#include "core/station_error.h"

#include <QStringList>

// Registering "tfrmA" after "TFRMA" replaces the factory but keeps the first spelling and its
// position in the list.
void WindowRegistry::registerClass(const QString& className, Factory factory) {
    for (Entry& entry : m_entries) {
        if (entry.className.compare(className, Qt::CaseInsensitive) == 0) {
            entry.factory = std::move(factory);
            return;
        }
    }
    m_entries.append({className, std::move(factory)});
}

const WindowRegistry::Entry* WindowRegistry::find(const QString& className) const {
    for (const Entry& entry : m_entries) {
        if (entry.className.compare(className, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

bool WindowRegistry::isRegistered(const QString& className) const {
    return find(className) != nullptr;
}

// An unknown name raises StationError reading "Class <name> not found"; otherwise the factory's
// result is returned unchanged.
QWidget* WindowRegistry::create(const QString& className) const {
    const Entry* entry = find(className);
    if (!entry)
        throw StationError(QStringLiteral("Class %1 not found").arg(className));
    return entry->factory();
}

QStringList WindowRegistry::classNames() const {
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(entry.className);
    return names;
}
