#pragma once
// What a fuzz entry made of its last input, as a number (a decoder's HRESULT, the metadata
// reader's result code): the replay of past findings compares it with the one recorded
// for each file, so that a finding whose outcome changes is noticed, not only one that
// crashes again. An entry that reports nothing leaves 0.

#include <cstdint>

inline std::int64_t lastFuzzResult = 0;

inline void ReportFuzzResult(std::int64_t result)
{
    lastFuzzResult = result;
}
