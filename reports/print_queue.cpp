#include "print_queue.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace quillary {
namespace {

QString lastError() { return QString::fromUtf8(cupsLastErrorString()); }

struct JobState {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString message;
};

// The job's state and the server's word on it, asked of the server; nullopt when it cannot say.
std::optional<JobState> jobState(int id) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const kAttributes[] = {"job-state", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  kAttributes);
    const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
        cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete);
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
        return std::nullopt;
    }
    JobState out;
    if (ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM)) {
        out.state = static_cast<ipp_jstate_t>(ippGetInteger(state, 0));
    }
    if (ipp_attribute_t* message =
            ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT)) {
        out.message = QString::fromUtf8(ippGetString(message, 0, nullptr));
    }
    return out;
}

}  // namespace

QueueOutcome submitToQueue(const QString& queue, QByteArrayView pdf, const QString& title) {
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int id =
        cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (id == 0) return {false, lastError()};
    auto giveUp = [&] {
        QueueOutcome failed{false, lastError()};
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), id, 0);
        return failed;
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), id, jobTitle.constData(),
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        return giveUp();
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), static_cast<size_t>(pdf.size())) !=
        HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        return giveUp();
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) > IPP_STATUS_OK_CONFLICTING) {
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
                cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), id, 0);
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
