// Any bytes as the head of an HTTP answer, cut into lines the way libcurl hands them over (each with
// its line end), read until a line is refused. The first byte chooses a size limit. A refused line
// gives a reason fit to be shown; an accepted head is the head of a "200" answer with at most one
// length, within the size limit, and no line of it goes past the head's limit.
#include "platform/http_head.h"

#include <cstdint>
#include <cstdlib>

using namespace werant::platform;

namespace {

void check(const HttpHead& head, const HeadCheck& result, qint64 sizeLimit)
{
    if (result.fault != HeadCheck::Fault::None) {
        if (result.reason.isEmpty())
            std::abort();
        for (const QChar c : result.reason) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                std::abort();
        }
        return;
    }
    if (!result.reason.isEmpty() || head.bytes > headLimit || head.contentLength < -1)
        std::abort();
    if (head.stage == HttpHead::Stage::Body) {
        if (!head.accepted() || (head.chunked && head.contentLength >= 0) || head.total != head.contentLength)
            std::abort();
        if (sizeLimit >= 0 && head.total > sizeLimit)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 sizeLimit = data[0] % 2 == 0 ? -1 : qint64(data[0]) * 1000;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    HttpHead head;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', at);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        const HeadCheck result = readHeadLine(head, bytes.mid(at, next - at), sizeLimit);
        check(head, result, sizeLimit);
        if (result.fault != HeadCheck::Fault::None)
            break;
        at = next;
    }
    return 0;
}
