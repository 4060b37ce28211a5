#pragma once

#include <QByteArrayView>
#include <QString>

namespace quillary {

// What became of a document handed to a print queue: printed (the queue took it and has not
// given it up), or the reason it was not, as the print server words it.
struct QueueOutcome {
    bool printed = false;
    QString reason;
};

// Hands the finished PDF to the CUPS queue as one job named `title`, then follows the job until
// the queue has printed it, is printing it or still holds it (a stopped printer), for at most a
// few seconds. A queue that refuses jobs, a job the server stops, aborts or cancels (a stopped
// one is then cancelled, so that it never prints later), and a server that cannot be reached
// give their reasons.
QueueOutcome submitToQueue(const QString& queue, QByteArrayView pdf, const QString& title);

}  // namespace quillary
