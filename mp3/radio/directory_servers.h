// The station directory's servers, found as it asks: the names behind all.api.radio-browser.info
// (each address of that name, named back by its reverse lookup), in random order. Blocks on
// the resolver: call it on a worker thread.
#pragma once

#include <QByteArray>
#include <QList>

// Roots ("https://de1.api.radio-browser.info") of the servers found; empty when none is.
QList<QByteArray> discoverDirectoryServers();
