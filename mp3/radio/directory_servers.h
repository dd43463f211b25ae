// The station directory's servers, found as it asks: the targets of the DNS SRV record
// _api._tcp.radio-browser.info, or, when that gives none, the names behind
// all.api.radio-browser.info (each address of that name, named back by its reverse lookup);
// in random order. Blocks on the resolver: call it on a worker thread.
#pragma once

#include <QByteArray>
#include <QList>

// Roots ("https://de1.api.radio-browser.info") of the servers found; empty when none is.
QList<QByteArray> discoverDirectoryServers();

// The roots named by the SRV records of a DNS answer (as res_query returns it), in the
// answer's order; targets outside the directory's domain are left out.
QList<QByteArray> directoryServersFromSrv(const QByteArray& answer);
