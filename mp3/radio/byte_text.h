// Station names and addresses are bytes as stored; on screen they are text. Bytes that are
// valid UTF-8 are read as UTF-8, others as Windows-1252.
#pragma once

#include <QByteArray>
#include <QString>

QString displayText(const QByteArray& bytes);
