#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Marks that a station runs on this PC, under a name all instances share. The first instance
// holds a local server of that name; a later one finds it, asks it to come to the front, and
// ends. Nothing is owned or waited on: the existence of the name is the marker.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now marks the running station; false when another instance
    // already did (that instance has been asked to come to the front).
    bool acquire();

Q_SIGNALS:
    // Another instance was started while this one runs.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};
