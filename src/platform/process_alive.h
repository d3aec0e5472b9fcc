#pragma once

#include <QtGlobal>

// True while a process with this id runs on this machine.
bool ProcessIsRunning(qint64 processId);
