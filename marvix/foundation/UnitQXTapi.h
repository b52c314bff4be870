#pragma once

// The telephony functions, and the two chores that come with every use of them.

#include <marvix/foundation/Errors.h>
#include <marvix/platform/tapi/Tapi.h>

#include <new>

namespace marvix {

/// Which package error code stands for which failure of a telephony function.
class TErrorMap {
public:
    struct Row {
        TapiResult failure;
        int code;
    };

    template <std::size_t Count>
    constexpr TErrorMap(int otherwise, const Row (&rows)[Count]) : FOtherwise(otherwise) {
        static_assert(Count <= Capacity);
        std::copy_n(rows, Count, FRows.begin());
    }

    explicit constexpr TErrorMap(int always) : FOtherwise(always) {}

    /// 0 for success, and for the identifier of a request that was accepted.
    [[nodiscard]] constexpr int operator()(TapiResult result) const {
        if (result >= 0) return 0;
        for (const Row& row : FRows) {
            if (row.failure == result) return row.code;
        }
        return FOtherwise;
    }

private:
    static constexpr std::size_t Capacity = 8;

    std::array<Row, Capacity> FRows{};
    int FOtherwise;
};

/// The sizes with which to ask for a record: `first`, and then the size that the record says it
/// needs. Where it was too small to say so, the n-th retry takes `base` + n * `step`.
struct TRecordSizes {
    std::size_t first;
    std::size_t base;
    std::size_t step = 10;
};

/// Repeats `query(record)` with a growing buffer until the record is complete. A failure of the
/// query gives its code in `codes`; a record that ten retries did not complete, errors::Failed.
template <class Fixed, class Query>
[[nodiscard]] int gfReadRecord(Record<Fixed>& record, TRecordSizes sizes, const TErrorMap& codes,
                               Query query) {
    constexpr std::size_t MaxRetries = 10;
    std::size_t size = sizes.first;
    for (std::size_t retries = 0; retries <= MaxRetries; ++retries) {
        try {
            record = Record<Fixed>(size);
        } catch (const std::bad_alloc&) {
            return errors::OutOfMemory;
        }
        const TapiResult result = query(record);
        if (result == LINEERR_STRUCTURETOOSMALL || result == PHONEERR_STRUCTURETOOSMALL) {
            size = sizes.base + (retries + 1) * sizes.step;
        } else if (result < 0 || record.IsComplete()) {
            return codes(result);
        } else {
            size = record.Get().Header.dwNeededSize;
        }
    }
    return errors::Failed;
}

/// Reads a text field of a record. errors::Failed when the field points outside the record.
template <class Fixed>
[[nodiscard]] int gfReadText(const Record<Fixed>& record, RecordField field, bool wide,
                             WideString& text) {
    const auto bytes = record.Read(field);
    if (!bytes) return errors::Failed;
    text = DecodeText(*bytes, wide);
    return 0;
}

}  // namespace marvix
