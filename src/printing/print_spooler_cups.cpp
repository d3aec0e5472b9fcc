// PrintSpooler through libcups: IPP requests to the scheduler over one connection per object.

#include "printing/print_spooler.h"

#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>

namespace {

// Only these attributes are requested, and queueState reads exactly these four.
constexpr const char* kPrinterAttributes[] = {"printer-state", "printer-state-reasons",
                                              "printer-is-accepting-jobs", "printer-state-message"};
constexpr const char* kJobAttributes[] = {"job-state", "job-state-reasons"};

// The station's words for the printer-state-reasons that stop printing, by keyword prefix
// (a reason may end in -error, -warning or -report).
struct ReasonWords {
    const char* keyword;
    const char* words;
};
// The table order sets the order of the words SpoolerReasonText joins. media-empty and
// media-needed share one text, as do door-open and cover-open.
constexpr ReasonWords kBlockingReasons[] = {
    {"media-empty", "缺纸"},   {"media-needed", "缺纸"},   {"media-jam", "卡纸"},
    {"door-open", "机盖打开"}, {"cover-open", "机盖打开"}, {"offline", "打印机脱机"},
};

// A reason keyword, alone or with the severity suffix printers add.
bool reasonIs(const QString& reason, const char* keyword) {
    // "media-jam-error" matches "media-jam", but "media-jammed" does not: only the bare keyword or
    // one of the three suffixes matches.
    const QLatin1String key(keyword);
    if (reason == key)
        return true;
    for (const char* severity : {"-error", "-warning", "-report"}) {
        if (reason == key + QLatin1String(severity))
            return true;
    }
    return false;
}

bool isBlockingReason(const QString& reason) {
    for (const ReasonWords& known : kBlockingReasons) {
        if (reasonIs(reason, known.keyword))
            return true;
    }
    return false;
}

// Gives up a request the scheduler does not answer within the bound.
int giveUpOnTimeout(http_t*, void*) {
    // libcups calls this when the timeout expires. Returning 0 ends the request as failed instead
    // of waiting again.
    return 0;
}

// A missing attribute gives an empty list. Empty values and "none" are dropped, so an idle
// printer's reasons come back empty. IPP_TAG_ZERO matches the attribute whatever its value tag.
QStringList stringValues(ipp_t* response, const char* name) {
    QStringList values;
    ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i) {
        const QString value = QString::fromUtf8(ippGetString(attribute, i, nullptr));
        if (!value.isEmpty() && value != QLatin1String("none"))
            values.append(value);
    }
    return values;
}

// This is the status of the most recent cups request on this thread, so it must be read before any
// further request.
QString lastCupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

struct PrintSpooler::Connection {
    http_t* http = nullptr;

    ~Connection() {
        if (http)
            httpClose(http);
    }
};

bool SpoolerQueueState::canPrint() const {
    return blockingReason().isEmpty();
}

// The order of checks sets which reason wins. A queue that is stopped and also not accepting
// reports "打印机已停止", not the not-accepting text.
QString SpoolerQueueState::blockingReason() const {
    if (!reachable)
        return QStringLiteral("打印服务没有响应");
    if (!exists)
        return QStringLiteral("没有这台打印机");
    const QString words = SpoolerReasonText(reasons, stopped);
    if (!words.isEmpty())
        return words;
    if (!accepting)
        return QStringLiteral("打印机不接受打印任务");
    for (const QString& reason : reasons) {
        if (isBlockingReason(reason))
            return reason;
    }
    return QString();
}

// For example, reasons {"media-empty-error", "media-needed", "door-open"} with stopped set give
// "缺纸，机盖打开，打印机已停止". Both media reasons map to 缺纸, which is added once, and the words are joined
// with a full-width comma.
QString SpoolerReasonText(const QStringList& reasons, bool stopped) {
    QStringList words;
    for (const QString& reason : reasons) {
        for (const ReasonWords& known : kBlockingReasons) {
            const QString text = QString::fromUtf8(known.words);
            if (reasonIs(reason, known.keyword) && !words.contains(text))
                words.append(text);
        }
    }
    if (stopped)
        words.append(QStringLiteral("打印机已停止"));
    return words.join(QStringLiteral("，"));
}

PrintSpooler::PrintSpooler(QString destination) : m_destination(std::move(destination)) {}

PrintSpooler::~PrintSpooler() = default;

// The Connection is created once per object and kept even when httpConnect2 returned null, so a
// failed connect is not retried on this object. The trailing arguments ask for a blocking connect
// bounded by kRequestTimeoutMs. The request timeout is given in seconds, here 3000 / 1000.0 = 3.0.
PrintSpooler::Connection& PrintSpooler::connection() {
    if (!m_connection) {
        m_connection = std::make_unique<Connection>();
        // The scheduler named now (CUPS_SERVER may have changed since the last connection).
        cupsSetServer(nullptr);
        m_connection->http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                          cupsEncryption(), 1, kRequestTimeoutMs, nullptr);
        if (m_connection->http)
            httpSetTimeout(m_connection->http, kRequestTimeoutMs / 1000.0, giveUpOnTimeout,
                           nullptr);
    }
    return *m_connection;
}

// A named destination is returned without asking the scheduler whether it exists. The default is
// cached in m_queue, but an empty answer is not cached, so it is asked again on the next call.
QString PrintSpooler::queueName() {
    if (!m_destination.isEmpty())
        return m_destination;
    if (m_queue.isEmpty()) {
        http_t* http = connection().http;
        const char* name = http ? cupsGetDefault2(http) : nullptr;
        m_queue = name ? QString::fromUtf8(name) : QString();
    }
    return m_queue;
}

namespace {

// The URI always names localhost and ippPort with the queue as its path; the request itself goes
// over the connection passed to cupsDoRequest. HTTP_URI_CODING_ALL escapes the queue name. The
// caller hands the request to cupsDoRequest, which frees it.
ipp_t* newRequestFor(ipp_op_t operation, const QString& queue) {
    ipp_t* request = ippNewRequest(operation);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// Asks the queue for a new job named `title`: its id, or 0 (cupsLastErrorString() says why).
// One Create-Job request: cupsCreateJob would first look the destination up and copy all of
// its attributes, two more requests and several milliseconds for every job.
int createJob(http_t* http, const QString& queue, const QByteArray& title) {
    ipp_t* request = newRequestFor(IPP_OP_CREATE_JOB, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    const QByteArray resource = "/printers/" + queue.toUtf8();
    ipp_t* response = cupsDoRequest(http, request, resource.constData());
    int job = 0;
    // Statuses up to IPP_STATUS_OK_CONFLICTING are the successful ones. A job-id that is missing
    // from a successful response also yields 0.
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
        job = id ? ippGetInteger(id, 0) : 0;
    }
    ippDelete(response);
    return job;
}

} // namespace

// reachable means the scheduler answered at all, counting "not found" as an answer. exists is set
// only on a successful answer, which is also the only case that fills the other fields.
SpoolerQueueState PrintSpooler::queueState() {
    SpoolerQueueState state;
    http_t* http = connection().http;
    if (!http)
        return state;
    const QString queue = queueName();
    if (queue.isEmpty()) {
        // No default destination: the scheduler answered if it can list nothing.
        state.reachable = cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        return state;
    }
    ipp_t* request = newRequestFor(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
    ipp_t* response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    state.reachable = response != nullptr || status == IPP_STATUS_ERROR_NOT_FOUND;
    if (response && status <= IPP_STATUS_OK_CONFLICTING) {
        state.exists = true;
        ipp_attribute_t* printerState = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
        state.stopped = printerState && ippGetInteger(printerState, 0) == IPP_PSTATE_STOPPED;
        ipp_attribute_t* accepting =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        state.accepting = accepting && ippGetBoolean(accepting, 0);
        state.reasons = stringValues(response, "printer-state-reasons");
        const QStringList message = stringValues(response, "printer-state-message");
        state.message = message.isEmpty() ? QString() : message.first();
    }
    ippDelete(response);
    return state;
}

// The steps are: create the job, start its single PDF document marked as the last one, write the
// data, finish. Once a job exists, any later failure cancels it.
int PrintSpooler::submit(const QString& title, const QByteArray& pdf, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return 0;
    };
    http_t* http = connection().http;
    if (!http)
        return fail(QStringLiteral("打印服务没有响应"));
    const QString queue = queueName();
    if (queue.isEmpty())
        return fail(QStringLiteral("没有默认打印机"));
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int job = createJob(http, queue, jobTitle);
    if (job == 0)
        return fail(QStringLiteral("打印机%1拒绝了打印任务（%2）").arg(queue, lastCupsError()));
    const bool sent =
        cupsStartDocument(http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1) ==
            HTTP_STATUS_CONTINUE &&
        cupsWriteRequestData(http, pdf.constData(), size_t(pdf.size())) == HTTP_STATUS_CONTINUE;
    // cupsFinishDocument runs even when sending failed, so the document request is always ended
    // before the cancel request goes out.
    const bool finished = cupsFinishDocument(http, name.constData()) == IPP_STATUS_OK;
    if (!sent || !finished) {
        // The error is taken before cancel, whose own request would overwrite cupsLastError.
        const QString why = lastCupsError();
        cancel(job);
        return fail(QStringLiteral("打印任务没有交给打印机%1（%2）").arg(queue, why));
    }
    return job;
}

namespace {

struct JobState {
    // IPP job-state values start at 3 (pending), so neither sentinel collides with a real state.
    int state = 0; // 0: the scheduler does not know the job; -1: it did not answer
    QStringList reasons;
};

JobState askJobState(http_t* http, const QString& queue, int jobId) {
    ipp_t* request = newRequestFor(IPP_OP_GET_JOB_ATTRIBUTES, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kJobAttributes)), nullptr, kJobAttributes);
    ipp_t* response = cupsDoRequest(http, request, "/");
    JobState job;
    // With no response, "not found" leaves state 0 (unknown job) and any other status gives -1 (no
    // answer). A response with an error status also leaves 0.
    if (!response && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        job.state = -1;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        job.state = state ? ippGetInteger(state, 0) : 0;
        job.reasons = stringValues(response, "job-state-reasons");
    }
    ippDelete(response);
    return job;
}

} // namespace

// The loop asks the job's state, ends on a final or stuck state, and otherwise sleeps and asks
// again until boundMs. Every end other than completed goes through finishWith, which cancels the
// job.
SpoolerJobResult PrintSpooler::follow(int jobId, int boundMs) {
    SpoolerJobResult result;
    result.jobId = jobId;
    http_t* http = connection().http;
    const QString queue = queueName();
    QElapsedTimer clock;
    clock.start();
    // cancel's result is ignored, and it is also sent for jobs already canceled, aborted or
    // unknown to the scheduler.
    auto finishWith = [&](SpoolerJobResult::End end, const QString& reason) {
        result.end = end;
        result.reason = reason;
        result.waitedMs = int(clock.elapsed());
        if (end != SpoolerJobResult::End::completed)
            cancel(jobId);
        return result;
    };
    // Why the printer is not finishing the job, as the queue tells it now.
    auto printerReason = [&](const QString& otherwise) {
        const SpoolerQueueState state = queueState();
        const QString words = SpoolerReasonText(state.reasons, state.stopped);
        return words.isEmpty() ? otherwise : words;
    };
    if (!http)
        return finishWith(SpoolerJobResult::End::failed, QStringLiteral("打印服务没有响应"));
    for (;;) {
        const JobState job = askJobState(http, queue, jobId);
        switch (job.state) {
        case IPP_JSTATE_COMPLETED:
            return finishWith(SpoolerJobResult::End::completed, QString());
        case IPP_JSTATE_CANCELED:
        case IPP_JSTATE_ABORTED:
            return finishWith(SpoolerJobResult::End::failed,
                              printerReason(QStringLiteral("打印任务被中止")));
        case IPP_JSTATE_HELD:
        case IPP_JSTATE_STOPPED:
            // Nothing moves such a job on without someone at the spooler.
            return finishWith(SpoolerJobResult::End::notFinished,
                              printerReason(QStringLiteral("打印任务被挂起")));
        case 0:
            return finishWith(
                SpoolerJobResult::End::failed,
                QStringLiteral("打印服务不知道这个打印任务（%1）").arg(lastCupsError()));
        // A pending job on a stopped queue ends at once instead of waiting out the bound. Each
        // pending poll costs one more queue request.
        case IPP_JSTATE_PENDING:
            // Waiting on a stopped queue goes nowhere until someone starts it again.
            if (const SpoolerQueueState printer = queueState(); printer.exists && printer.stopped)
                return finishWith(SpoolerJobResult::End::notFinished,
                                  printerReason(QStringLiteral("打印机已停止")));
            break;
        // This covers IPP_JSTATE_PROCESSING and -1 from askJobState.
        default:
            // Processing, or no answer (a scheduler restarting): asked again until the bound.
            break;
        }
        // The bound is checked after the first answer, so even boundMs 0 asks once.
        if (clock.elapsed() >= boundMs) {
            return finishWith(
                SpoolerJobResult::End::notFinished,
                printerReason(QStringLiteral("打印任务在%1毫秒内没有打印完").arg(boundMs)));
        }
        const qint64 waited = clock.elapsed();
        // The pause is 2 ms until 40 ms have passed, then a twentieth of the time waited, capped
        // at 50: after 400 ms it is 20, after 1000 ms or more it is 50. It is then cut to the time
        // left, at least 1 ms; with bound 1000 and 990 waited, that gives min(49, 10) = 10.
        const qint64 pause = qBound(qint64(kPollMs), waited / 20, qint64(kMaxPollMs));
        QThread::msleep(quint64(qMin(pause, qMax(qint64(1), boundMs - waited))));
    }
}

// This returns false when there is no connection, no queue, or the scheduler refuses the cancel.
// Passing 0 asks only for a cancel, not a purge.
bool PrintSpooler::cancel(int jobId) {
    http_t* http = connection().http;
    const QString queue = queueName();
    return http && !queue.isEmpty() &&
           cupsCancelJob2(http, queue.toUtf8().constData(), jobId, 0) == IPP_STATUS_OK;
}

// A refused job keeps the default end failed, with jobId 0 and waitedMs 0.
SpoolerJobResult PrintSpooler::print(const QString& title, const QByteArray& pdf, int boundMs) {
    QString error;
    const int job = submit(title, pdf, &error);
    if (job == 0) {
        SpoolerJobResult refused;
        refused.reason = error;
        return refused;
    }
    return follow(job, boundMs);
}
