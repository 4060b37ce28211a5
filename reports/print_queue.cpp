#include "print_queue.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QLibrary>
#include <QThread>
#include <memory>

namespace quillary {
namespace {

// The print system's library is loaded when the first job goes to a queue, not with the
// program: loading it and what it needs (TLS, Kerberos, Avahi) costs every start-up several
// milliseconds.
struct CupsCalls {
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsCancelJob2) cancelJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsUser) user = nullptr;
    decltype(&::ippNewRequest) newRequest = nullptr;
    decltype(&::ippAddString) addString = nullptr;
    decltype(&::ippAddStrings) addStrings = nullptr;
    decltype(&::ippDelete) deleteMessage = nullptr;
    decltype(&::ippFindAttribute) findAttribute = nullptr;
    decltype(&::ippGetInteger) getInteger = nullptr;
    decltype(&::ippGetStatusCode) getStatusCode = nullptr;
    decltype(&::ippGetString) getString = nullptr;
    QString failure;  // why the calls are missing, when they are
};

template <typename F>
bool resolve(QLibrary& library, const char* name, F& call) {
    call = reinterpret_cast<F>(library.resolve(name));
    return call != nullptr;
}

CupsCalls loadCups() {
    CupsCalls c;
    QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load()) {
        c.failure = QStringLiteral("The print system's library cannot be loaded: %1")
                        .arg(library.errorString());
        return c;
    }
    const bool all = resolve(library, "cupsCreateJob", c.createJob) &&
                     resolve(library, "cupsCancelJob2", c.cancelJob) &&
                     resolve(library, "cupsStartDocument", c.startDocument) &&
                     resolve(library, "cupsWriteRequestData", c.writeRequestData) &&
                     resolve(library, "cupsFinishDocument", c.finishDocument) &&
                     resolve(library, "cupsDoRequest", c.doRequest) &&
                     resolve(library, "cupsLastErrorString", c.lastErrorString) &&
                     resolve(library, "cupsUser", c.user) &&
                     resolve(library, "ippNewRequest", c.newRequest) &&
                     resolve(library, "ippAddString", c.addString) &&
                     resolve(library, "ippAddStrings", c.addStrings) &&
                     resolve(library, "ippDelete", c.deleteMessage) &&
                     resolve(library, "ippFindAttribute", c.findAttribute) &&
                     resolve(library, "ippGetInteger", c.getInteger) &&
                     resolve(library, "ippGetStatusCode", c.getStatusCode) &&
                     resolve(library, "ippGetString", c.getString);
    if (!all) {
        c = CupsCalls{};
        c.failure = QStringLiteral("The print system's library cannot be used: %1")
                        .arg(library.errorString());
    }
    // The library stays loaded for the rest of the run (a QLibrary does not unload on its end).
    return c;
}

const CupsCalls& cups() {
    static const CupsCalls calls = loadCups();
    return calls;
}

QString lastError() { return QString::fromUtf8(cups().lastErrorString()); }

struct JobState {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString message;
};

// The job's state and the server's word on it, asked of the server; nullopt when it cannot say.
std::optional<JobState> jobState(int id) {
    const CupsCalls& c = cups();
    ipp_t* request = c.newRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    c.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                c.user());
    static const char* const kAttributes[] = {"job-state", "job-printer-state-message"};
    c.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                 kAttributes);
    const std::unique_ptr<ipp_t, decltype(&::ippDelete)> response(
        c.doRequest(CUPS_HTTP_DEFAULT, request, "/"), c.deleteMessage);
    if (!response || c.getStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
        return std::nullopt;
    }
    JobState out;
    if (ipp_attribute_t* state = c.findAttribute(response.get(), "job-state", IPP_TAG_ENUM)) {
        out.state = static_cast<ipp_jstate_t>(c.getInteger(state, 0));
    }
    if (ipp_attribute_t* message =
            c.findAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT)) {
        out.message = QString::fromUtf8(c.getString(message, 0, nullptr));
    }
    return out;
}

}  // namespace

QueueOutcome submitToQueue(const QString& queue, QByteArrayView pdf, const QString& title) {
    const CupsCalls& c = cups();
    if (!c.failure.isEmpty()) return {false, c.failure};
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int id =
        c.createJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (id == 0) return {false, lastError()};
    auto giveUp = [&] {
        QueueOutcome failed{false, lastError()};
        c.cancelJob(CUPS_HTTP_DEFAULT, name.constData(), id, 0);
        return failed;
    };
    if (c.startDocument(CUPS_HTTP_DEFAULT, name.constData(), id, jobTitle.constData(),
                        CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        return giveUp();
    }
    if (c.writeRequestData(CUPS_HTTP_DEFAULT, pdf.data(), static_cast<size_t>(pdf.size())) !=
        HTTP_STATUS_CONTINUE) {
        c.finishDocument(CUPS_HTTP_DEFAULT, name.constData());
        return giveUp();
    }
    if (c.finishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_CONFLICTING) {
        return giveUp();
    }
    // A job the server stops at once (its printer cannot take it) is known within moments.
    const QDeadlineTimer deadline(3000);
    for (;;) {
        const std::optional<JobState> job = jobState(id);
        if (job && (job->state == IPP_JSTATE_STOPPED || job->state == IPP_JSTATE_ABORTED ||
                    job->state == IPP_JSTATE_CANCELED)) {
            // A stopped job would wait for someone to restart it, and print long after the user
            // was told it did not: it is dropped.
            if (job->state == IPP_JSTATE_STOPPED) {
                c.cancelJob(CUPS_HTTP_DEFAULT, name.constData(), id, 0);
            }
            QString reason = job->message;
            if (reason.isEmpty()) {
                reason = job->state == IPP_JSTATE_CANCELED
                             ? QStringLiteral("The job was cancelled on the print server.")
                             : QStringLiteral("The print server stopped the job.");
            }
            return {false, reason};
        }
        if (!job || job->state == IPP_JSTATE_COMPLETED || deadline.hasExpired()) break;
        QThread::msleep(50);
    }
    return {true, {}};
}

}  // namespace quillary
