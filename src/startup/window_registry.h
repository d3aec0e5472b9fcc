#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Creates windows from their class names, the way the main window opens its child window by
// name. Class names compare without regard to case.
class WindowRegistry final {
public:
    using Factory = std::function<QWidget*()>;

    void registerClass(const QString& className, Factory factory);
    bool isRegistered(const QString& className) const;
    // Raises StationError when the class is not registered.
    QWidget* create(const QString& className) const;
    QStringList classNames() const;

private:
    struct Entry {
        QString className;
        Factory factory;
    };
    const Entry* find(const QString& className) const;
    QList<Entry> m_entries;
};
